/*
 * Shows special price records from view_itemtejia in a grid, searched by item number, name or
 * barcode, and lets the user add, delete, print and export them. Each search builds its query with
 * goods::searchSpecialPrices from the field combo and the search text, then hands it to the grid.
 * Both entering the page and a successful entry in SpecialPriceDialog run that search. Deletion
 * removes the current grid row by its fid and then searches again, so the grid and the table stay
 * in step.
 */
#include "goods/special_price_page.h"

#include "goods/special_price_dialog.h"
#include "goods/special_prices.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/search_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"商品特价管理"_s;
const QString entryText = u"★ 特价商品录入"_s;
const QString exportText = u"★ 导出Excel"_s;
const QString deleteText = u"★ 删除"_s;
const QString printText = u"★ 打印"_s;
const QString searchText = u"查询"_s;
const QString gridHint = u"双击或按回车键确认选择"_s;
const QString noRowsText = u"没有显示的记录！"_s;
const QString deleteQuestion = u"您确定要删除该条记录吗?"_s;
const QString printTitle = u"特价商品清单"_s;
const QString exportName = u"特价商品资料"_s;

} // namespace

SpecialPricePage::SpecialPricePage(QWidget* parent)
    : FunctionPage(u"special"_s, captionText, parent), m_field(new QComboBox(this)),
      m_text(new SearchField(this)), m_grid(new DataGrid(this)), m_entry(new SpecialPriceDialog(this))
{
    m_field->setObjectName(u"ComboBox12"_s);
    // These texts are turned back into a SearchField by goods::searchFieldOf at search time, so
    // the items must stay exactly these choices.
    m_field->addItems({goods::byNumber, goods::byName, goods::byBarcode});
    m_text->setObjectName(u"Edit5"_s);
    m_text->searchCodesWhen(m_field, {goods::byNumber, goods::byBarcode});
    m_grid->setObjectName(u"DBGridEh26"_s);
    m_grid->setToolTip(gridHint);
    m_grid->setColumns({{u"fnumber"_s, u"商品编号"_s, 90},
                        {u"fname"_s, u"商品名称"_s, 150},
                        {u"ftypename"_s, u"类别"_s, 80},
                        {u"fkuanhao"_s, u"型号"_s, 70},
                        {u"fsize"_s, u"规格"_s, 60},
                        {u"fcolor"_s, u"颜色"_s, 60},
                        {u"fdanwei"_s, u"单位 "_s, 50},
                        {u"fqty"_s, u"库存数量"_s, 70, {}, true},
                        {u"fsaleprice"_s, u"销售原价"_s, 70, u"0.00"_s},
                        {u"ftejia"_s, u"特价"_s, 70, u"0.00"_s, true},
                        {u"fdate1"_s, u"开始日期"_s, 90},
                        {u"fdate2"_s, u"结束日期"_s, 90}});
    auto* entry = makePageButton(this, entryText, u"SpeedButton89"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton109"_s);
    auto* remove = makePageButton(this, deleteText, u"SpeedButton110"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton112"_s);
    auto* find = makePageButton(this, searchText, u"SpeedButton114"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_field);
    bar->addWidget(m_text);
    bar->addWidget(find);
    bar->addSpacing(12);
    // The bar shows the actions in this order (entry, delete, print, export), not in the order the
    // buttons were made.
    for (QToolButton* b : {entry, remove, print, exporting})
        bar->addWidget(b);
    bar->addStretch();
    body()->addLayout(bar);
    body()->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, &SpecialPricePage::search);
    connect(m_text, &SearchField::returnPressed, this, &SpecialPricePage::search);
    connect(entry, &QToolButton::clicked, this, &SpecialPricePage::addRecord);
    connect(remove, &QToolButton::clicked, this, &SpecialPricePage::deleteRecord);
    connect(print, &QToolButton::clicked, this, [this] { printList(this, m_grid, printTitle); });
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, m_grid, exportName); });
}

bool SpecialPricePage::enter()
{
    // The list is reloaded each time the page is entered, so records added or removed elsewhere
    // show up; entering never fails.
    search();
    return true;
}

void SpecialPricePage::search()
{
    guarded(this, [&] {
        m_grid->setQuery(
            goods::searchSpecialPrices(goods::searchFieldOf(m_field->currentText()), m_text->searchText()));
    });
}

void SpecialPricePage::addRecord()
{
    // The grid is reloaded only when the dialog reports that a record was entered; a cancelled
    // dialog leaves the list as it was.
    if (m_entry->enter())
        search();
}

void SpecialPricePage::deleteRecord()
{
    guarded(this, [&] {
        // An empty grid has no current row to delete, so the user is told and nothing is asked.
        if (m_grid->rowCount() == 0) {
            messages::info(this, noRowsText);
            return;
        }
        if (!messages::ask(this, deleteQuestion))
            return;
        // The record to delete is the grid's current row, identified by its fid column.
        const Outcome outcome = goods::deleteSpecialPrice(m_grid->currentValue(u"fid"_s).toLongLong());
        report(this, outcome);
        // The list is reloaded after the outcome is reported, so the deleted row disappears from
        // the grid.
        search();
    });
}
