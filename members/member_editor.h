#pragma once

#include "members/members.h"

#include <QDialog>

class NumberField;
class QComboBox;
class OptionalDateField;
class QLineEdit;
class QPlainTextEdit;
class ScanField;

// The member editor: adds members one after another, or changes the one it was opened on. Both calls
// return when the operator leaves the editor.
class MemberEditor : public QDialog
{
    Q_OBJECT
public:
    explicit MemberEditor(QWidget* parent = nullptr);

    void addMembers();
    // Returns false without showing the editor when no member has this card number.
    bool editMember(const QString& cardNumber);

    members::EditMode mode() const { return m_mode; }
    // "确定": checks and writes the member; shows the refusal or the success message.
    void save();

private:
    void fillLevels();
    void startNewMember();
    void display(const members::Member& member);
    std::optional<members::Member> typedMember();

    members::EditMode m_mode = members::EditMode::Insert;
    qint64 m_memberId = 0;
    ScanField* m_number;
    QLineEdit* m_name;
    QComboBox* m_level;
    NumberField* m_points;
    QComboBox* m_sex;
    QLineEdit* m_phone;
    QLineEdit* m_address;
    OptionalDateField* m_opened;
    OptionalDateField* m_birthday;
    QPlainTextEdit* m_memo;
};
