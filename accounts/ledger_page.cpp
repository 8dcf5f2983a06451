/*
 * Implements the ledger page. A search bar of item text and two dates fills a DataGrid with a
 * ledger query, and the add, change and delete buttons go through LedgerEntryEditor or
 * ledger::remove() before the list is reloaded. m_all records whether the last fill was the dated
 * search or the full list, and refresh() repeats that one, so the rows shown after a change follow
 * the filter the user chose.
 */
#include "accounts/ledger_page.h"

#include "accounts/ledger.h"
#include "accounts/ledger_entry_editor.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/search_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"日常收支管理"_s;
const QString fieldText = u"收支项目"_s;
const QString fromText = u"日期：从"_s;
const QString toText = u"到"_s;
const QString searchText = u"查询"_s;
const QString searchAllText = u"★ 查询所有"_s;
const QString addText = u"★ 新增"_s;
const QString changeText = u"★ 修改"_s;
const QString deleteText = u"★ 删除"_s;
const QString exportText = u"★ 导出Excel"_s;
const QString exportName = u"日常收支明细表"_s;
const QString gridHint = u"双击确认选择"_s;
} // namespace

LedgerPage::LedgerPage(QWidget* parent)
    : FunctionPage(u"accounts"_s, captionText, parent), m_field(new QComboBox(this)),
      m_text(new SearchField(this)), m_from(makeDateField(this, u"DateTimePicker10"_s)),
      m_to(makeDateField(this, u"DateTimePicker11"_s)), m_grid(new DataGrid(this)),
      m_editor(new LedgerEntryEditor(this))
{
    m_field->setObjectName(u"ComboBox6"_s);
    m_field->addItem(fieldText);
    m_text->setObjectName(u"Edit13"_s);
    m_grid->setObjectName(u"DBGridEh12"_s);
    m_grid->setToolTip(gridHint);
    // Each column maps a t_shouzhi column name to its heading and width.
    m_grid->setColumns({{u"fid"_s, u"编号"_s, 60},
                        {u"fname"_s, u"收支项目"_s, 160},
                        {u"ftype"_s, u"收支类型"_s, 80},
                        {u"famt"_s, u"金额"_s, 100, u"0.00"_s, true},
                        {u"fdate"_s, u"日期"_s, 100},
                        {u"fmemo"_s, u"备注"_s, 220}});

    auto* find = makePageButton(this, searchText, u"SpeedButton68"_s);
    auto* findAll = makePageButton(this, searchAllText, u"SpeedButton90"_s);
    auto* add = makePageButton(this, addText, u"SpeedButton58"_s);
    auto* change = makePageButton(this, changeText, u"SpeedButton61"_s);
    auto* remove = makePageButton(this, deleteText, u"SpeedButton63"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton67"_s);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_field);
    bar->addWidget(m_text, 1);
    bar->addWidget(new QLabel(fromText, this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(toText, this));
    bar->addWidget(m_to);
    bar->addWidget(find);
    bar->addWidget(findAll);
    auto* actions = new QHBoxLayout;
    for (QToolButton* b : {add, change, remove, exporting})
        actions->addWidget(b);
    actions->addStretch();
    body()->addLayout(bar);
    body()->addLayout(actions);
    body()->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, &LedgerPage::search);
    // Pressing Return in the search field runs the same dated search as the button.
    connect(m_text, &SearchField::returnPressed, this, &LedgerPage::search);
    connect(findAll, &QToolButton::clicked, this, &LedgerPage::searchAll);
    connect(add, &QToolButton::clicked, this, &LedgerPage::addEntry);
    connect(change, &QToolButton::clicked, this, &LedgerPage::changeEntry);
    // Activating a row, which the tooltip describes as a double-click, takes the same change path
    // as the button.
    connect(m_grid, &DataGrid::rowActivated, this, &LedgerPage::changeEntry);
    connect(remove, &QToolButton::clicked, this, &LedgerPage::deleteEntry);
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, m_grid, exportName); });
}

bool LedgerPage::enter()
{
    m_text->clear();
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    search();
    return true;
}

void LedgerPage::search()
{
    // This is recorded before the query runs, so refresh() repeats the dated search even when this
    // one did not complete.
    m_all = false;
    guarded(this,
            [this] { m_grid->setQuery(ledger::search(m_text->searchText(), m_from->date(), m_to->date())); });
}

void LedgerPage::searchAll()
{
    m_all = true;
    guarded(this, [this] { m_grid->setQuery(ledger::all()); });
}

void LedgerPage::refresh()
{
    if (m_all)
        searchAll();
    else
        search();
}

void LedgerPage::addEntry()
{
    // editNew() is modal and may store several entries before it returns, so the list is reloaded
    // once afterwards, whether or not anything was saved.
    m_editor->editNew();
    refresh();
}

void LedgerPage::changeEntry()
{
    // With no rows there is no current fid to read, so the user is told instead.
    if (m_grid->rowCount() == 0) {
        messages::info(this, ledger::noRecordsText);
        return;
    }
    const qint64 id = m_grid->currentValue(u"fid"_s).toLongLong();
    m_editor->editStored(id);
    refresh();
}

void LedgerPage::deleteEntry()
{
    if (m_grid->rowCount() == 0) {
        messages::info(this, ledger::noRecordsText);
        return;
    }
    // Deletion needs the user's confirmation; declining returns without reloading the list.
    if (!messages::ask(this, ledger::deleteQuestion))
        return;
    const qint64 id = m_grid->currentValue(u"fid"_s).toLongLong();
    // The id is captured by value in the guarded call, and the list is reloaded afterwards even if
    // the delete did not complete.
    guarded(this, [id] { ledger::remove(id); });
    refresh();
}
