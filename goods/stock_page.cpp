/*
 * Shows every item's current stock from view_item1 beside a category tree. The grid can be filled
 * in two ways. A search filters by a stock comparison against a whole-number limit and by a text
 * in a chosen column. A click on a tree node lists one category or all items, ignoring the filter
 * bar. Entering the page first brings the stored cost values up to date, then rebuilds the tree
 * from goods::categories, then runs the search.
 */
#include "goods/stock_page.h"

#include "goods/items.h"
#include "goods/stock.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/number_field.h"
#include "widgets/search_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"即时库存查询"_s;
const QString stockLabel = u"库存："_s;
const QString searchText = u"查询"_s;
const QString printText = u"★ 打印"_s;
const QString exportText = u"导出资料到Excel"_s;
const QString gridHint = u"双击或按回车键确认选择"_s;
const QString printTitle = u"商品即时库存明细表"_s;
const QString exportName = u"即时库存明细表"_s;
constexpr double largest = 1e9;
} // namespace

StockPage::StockPage(QWidget* parent)
    : FunctionPage(u"stock"_s, captionText, parent), m_tree(new QTreeWidget(this)),
      m_comparison(new QComboBox(this)), m_limit(new NumberField(u"库存"_s, this)),
      m_field(new QComboBox(this)), m_text(new SearchField(this)), m_grid(new DataGrid(this))
{
    m_tree->setObjectName(u"TreeView2"_s);
    m_tree->setHeaderHidden(true);
    m_comparison->setObjectName(u"ComboBox5"_s);
    // The combo offers exactly stock::comparisons, the same list currentStock accepts.
    m_comparison->addItems(stock::comparisons);
    m_limit->setObjectName(u"bsSkinNumericEdit1"_s);
    m_limit->setRange(-largest, largest);
    // The limit is a whole number; the default 0 with ">" lists items with stock above zero.
    m_limit->setWholeNumbers(true);
    m_limit->setValue(0);
    m_limit->setMaximumWidth(80);
    m_field->setObjectName(u"ComboBox10"_s);
    m_field->addItems({goods::byNumber, goods::byName, goods::byBarcode});
    m_text->setObjectName(u"Edit12"_s);
    // Whether the search text is read as a code follows the field combo: number and barcode
    // searches are treated as codes.
    m_text->searchCodesWhen(m_field, {goods::byNumber, goods::byBarcode});
    m_text->setMinimumWidth(160);
    // Columns whose last flag is true are the quantity and value columns (stock, sales total, cost
    // total).
    m_grid->setObjectName(u"DBGridEh11"_s);
    m_grid->setToolTip(gridHint);
    m_grid->setColumns({{u"fnumber"_s, u"商品编号"_s, 90},
                        {u"fname"_s, u"商品名称"_s, 140},
                        {u"ftypename"_s, u"类别"_s, 70},
                        {u"fkuanhao"_s, u"型号"_s, 60},
                        {u"fcolor"_s, u"颜色"_s, 50},
                        {u"fsize"_s, u"规格"_s, 50},
                        {u"fqty"_s, u"库存数量"_s, 70, {}, true},
                        {u"fsaleprice"_s, u"参考售价"_s, 70, u"0.00"_s},
                        {u"fsalecount"_s, u"销售合计"_s, 90, u"0.00"_s, true},
                        {u"finprice"_s, u"参考进价"_s, 70, u"0.00"_s},
                        {u"fincount"_s, u"成本合计"_s, 90, u"0.00"_s, true},
                        {u"fma"_s, u"条码"_s, 110},
                        {u"fdanwei"_s, u"单位"_s, 40},
                        {u"fpai"_s, u"品牌"_s, 70}});

    auto* find = makePageButton(this, searchText, u"SpeedButton65"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton66"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton64"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(stockLabel, this));
    bar->addWidget(m_comparison);
    bar->addWidget(m_limit);
    bar->addWidget(m_field);
    bar->addWidget(m_text);
    bar->addWidget(find);
    bar->addSpacing(12);
    bar->addWidget(print);
    bar->addWidget(exporting);
    bar->addStretch();
    // A narrow tree leaves the columns the room: category names are short.
    m_tree->setFixedWidth(150);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_tree);
    lists->addWidget(m_grid, 1);
    body()->addLayout(bar);
    body()->addLayout(lists, 1);

    connect(find, &QToolButton::clicked, this, &StockPage::search);
    connect(m_text, &SearchField::returnPressed, this, &StockPage::search);
    connect(m_tree, &QTreeWidget::itemClicked, this, &StockPage::showCategory);
    connect(print, &QToolButton::clicked, this, [this] { printList(this, m_grid, printTitle); });
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, m_grid, exportName); });
}

bool StockPage::enter()
{
    guarded(this, [this] {
        // The cost values are refreshed first so the fincount column in the search that follows is
        // current.
        stock::refreshStockValues();
        // The tree is cleared because entering the page again would otherwise duplicate every
        // node.
        m_tree->clear();
        // The root's text is goods::allCategories, which stockOfCategory recognises as the request
        // for every item.
        auto* root = new QTreeWidgetItem(m_tree, {goods::allCategories});
        for (const goods::CategoryEntry& category : goods::categories())
            new QTreeWidgetItem(root, {category.name});
    });
    // The search runs after the guarded block, so the grid is filled on every entry.
    search();
    return true;
}

void StockPage::search()
{
    // If the limit cannot be read, no query is made and the grid keeps its rows.
    const std::optional<double> limit = m_limit->read();
    if (!limit)
        return;
    guarded(this, [this, &limit] {
        // The comparison, limit, field choice and text are passed as they are; currentStock falls
        // back to ">" for an unknown comparison.
        m_grid->setQuery(stock::currentStock(m_comparison->currentText(), *limit, m_field->currentText(),
                                             m_text->searchText()));
    });
}

void StockPage::showCategory()
{
    // The current item is read from the tree rather than from the clicked signal's argument; with
    // no current item nothing changes.
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // The node's text in column 0 is the category name, or the all-categories text for the root.
    guarded(this, [this, node] { m_grid->setQuery(stock::stockOfCategory(node->text(0))); });
}
