#pragma once

#include "members/members.h"

#include <QDialog>

#include <optional>

class DataGrid;
class MemberEditor;
class QComboBox;
class SearchField;

// The member a chooser hands to its caller, as the texts of the member list's columns.
struct ChosenMember
{
    QString id;
    QString number;
    QString name;
    QString points;
    QString levelName;
    QString discount;
    QString totalSpent;
    QString checkouts;
    double storedValue = 0;

    // The stored-value balance as the top-up screen shows it: 1,234.50.
    QString storedValueText() const;
};

// The member chooser every screen that takes a member opens. It keeps its selector and search text
// between uses, so a second opening lists the result of the last search.
class MemberChooser : public QDialog
{
    Q_OBJECT
public:
    // The callers, each of which copies its own values from the chosen member.
    static inline const QString saleMode = QStringLiteral("sale");
    static inline const QString returnMode = QStringLiteral("saleout");
    static inline const QString giftMode = QStringLiteral("zengsong");
    static inline const QString cardChangeMode = QStringLiteral("huanka");
    static inline const QString topUpMode = QStringLiteral("chongzhi");

    explicit MemberChooser(QWidget* parent = nullptr);

    // Sets the mode, runs the search with the text left from the last use and shows the chooser.
    // Returns the member double-clicked, or nothing when the chooser was closed.
    std::optional<ChosenMember> choose(const QString& mode);

    QString mode() const { return m_mode; }
    void setMode(const QString& mode) { m_mode = mode; }
    void search();
    void showAll();
    // Opens the member editor over the chooser; the list stays as it was.
    void addMembers();
    // The double-click: hands the current row to the caller and closes, for the callers' modes.
    void chooseCurrent();

    DataGrid* grid() const { return m_grid; }

Q_SIGNALS:
    // A member was added from the chooser, so lists of members elsewhere are out of date.
    void membersChanged();

private:
    QString m_mode;
    std::optional<ChosenMember> m_chosen;
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    MemberEditor* m_editor;
};
