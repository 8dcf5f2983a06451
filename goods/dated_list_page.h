#pragma once

#include "db/query.h"
#include "widgets/data_grid.h"
#include "widgets/function_page.h"

#include <QDate>

#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class SearchField;
class QToolButton;

// Object names of the controls of a list within dates.
struct DatedListNames
{
    QString from;
    QString to;
    QString field;
    QString text;
    QString grid;
    QString find;
    QString findAll;
};

// A page listing documents within two days: a row of actions, the search row ("单据日期：从" … "到" …,
// the field choice, the text, "查询", "查询全部") and the list. Opening the page sets both days to today
// and searches. codeChoices are the field choices that search codes.
class DatedListPage : public FunctionPage
{
    Q_OBJECT
public:
    DatedListPage(const QString& key, const QString& caption, const DatedListNames& names,
                  const QStringList& fieldChoices, const QStringList& codeChoices,
                  const QList<GridColumn>& columns, QWidget* parent = nullptr);

    bool enter() override;

protected:
    virtual db::Query listQuery(const QString& fieldChoice, const QString& text, const QDate& from,
                                const QDate& to) const = 0;
    virtual db::Query allQuery() const = 0;

    void setActions(std::initializer_list<QToolButton*> buttons);
    DataGrid* grid() const { return m_grid; }
    void search();
    // The selected row after "没有显示的记录！" and the question before a deletion; remove gets its fid and
    // runs guarded; the list is searched again.
    void deleteCurrent(const std::function<void(qint64 id)>& remove);

private:
    void searchAll();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    QHBoxLayout* m_actions;
};
