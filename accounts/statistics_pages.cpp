/*
 * Builds the statistics pages of the main window. RangeStatisticsPage puts one statistics query
 * behind two date pickers and a single grid; the three make functions give it its object names,
 * columns and query. DrillDownPage keeps a summary grid above a detail grid and calls the
 * subclass's drillDown when a summary row is pressed. The day, month and year pages build their
 * queries from their pickers, their year list or the pressed row. Each page's enter loads its
 * summary, and showSummary empties the detail every time, so the lower grid never shows rows of an
 * earlier summary.
 */
#include "accounts/statistics_pages.h"

#include "accounts/statistics.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/empty_grid.h"
#include "widgets/guard.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString fromText = u"日期：从"_s;
const QString dayFromText = u"统计日期：从"_s;
const QString toText = u"到"_s;
const QString searchText = u"查询"_s;
const QString searchAllText = u"查询全部"_s;
const QString printText = u"★ 打印"_s;
const QString exportText = u"导出资料到Excel"_s;
const QString printHeadText = u"★ 打印表头"_s;
const QString printBodyText = u"★ 打印表体"_s;
const QString yearText = u"选择年份："_s;
const QString money = u"0.00"_s;

// No dates means the query without a range, which counts every line; otherwise the pair becomes a
// range with both days included.
std::optional<statistics::DateRange> rangeOf(const std::optional<std::pair<QDate, QDate>>& dates)
{
    if (!dates)
        return std::nullopt;
    return statistics::DateRange{dates->first, dates->second};
}

// Wide enough that an item number, a name and a thirteen-digit barcode show whole; on a screen of
// 1024 × 768 the list scrolls sideways rather than cut its cells.
QList<GridColumn> itemColumns()
{
    return {{u"fitemnumber"_s, u"商品编号"_s, 80},
            {u"fitemname"_s, u"商品名称"_s, 150},
            {u"ftypename"_s, u"类别"_s, 60},
            {u"fkuanhao"_s, u"型号"_s, 60},
            {u"fcolor"_s, u"颜色"_s, 45},
            {u"fma"_s, u"条码"_s, 110},
            {u"fdanwei"_s, u"单位"_s, 40},
            {u"fsize"_s, u"规格"_s, 60},
            {u"fpai"_s, u"品牌"_s, 60}};
}

// Quantity, amount, cost and profit: the figures every day, month and year grid ends with.
QList<GridColumn> figureColumns()
{
    return {{u"fqty"_s, u"销售数量"_s, 80, {}, true},
            {u"famt"_s, u"销售金额"_s, 100, money, true},
            {u"fcost"_s, u"成本金额"_s, 100, money, true},
            {u"flirun"_s, u"毛利润"_s, 100, money, true}};
}

QList<GridColumn> withFigures(QList<GridColumn> leading)
{
    // The leading columns come first: the day summary, for example, is fdate followed by quantity,
    // amount, cost and profit.
    return leading + figureColumns();
}

} // namespace

RangeStatisticsPage::RangeStatisticsPage(const QString& key, const Texts& texts, const Names& names,
                                         const QList<GridColumn>& columns, Summary summary, QWidget* parent)
    : FunctionPage(key, texts.caption, parent), m_summary(std::move(summary)),
      m_from(makeDateField(this, names.from)), m_to(makeDateField(this, names.to)), m_grid(new DataGrid(this))
{
    m_grid->setObjectName(names.grid);
    m_grid->setColumns(columns);
    m_grid->setReadWhole(true);
    auto* find = makePageButton(this, searchText, names.search);
    auto* findAll = makePageButton(this, searchAllText, names.searchAll);
    auto* print = makePageButton(this, printText, names.print);
    auto* exporting = makePageButton(this, exportText, names.exporting);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(fromText, this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(toText, this));
    bar->addWidget(m_to);
    for (QToolButton* b : {find, findAll, print, exporting})
        bar->addWidget(b);
    bar->addStretch();
    body()->addLayout(bar);
    body()->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, &RangeStatisticsPage::search);
    connect(findAll, &QToolButton::clicked, this, &RangeStatisticsPage::searchAll);
    // The titles are copied into locals so that the lambdas capture strings by value instead of
    // the texts argument, which ends with the constructor.
    const QString printTitle = texts.printTitle;
    const QString exportName = texts.exportName;
    connect(print, &QToolButton::clicked, this, [this, printTitle] { printList(this, m_grid, printTitle); });
    connect(exporting, &QToolButton::clicked, this,
            [this, exportName] { exportList(this, m_grid, exportName); });
}

bool RangeStatisticsPage::enter()
{
    // With both pickers on today, the first search covers just today, because a range includes
    // both of its ends.
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    search();
    return true;
}

void RangeStatisticsPage::search()
{
    // The pickers go to the page's Summary as a pair, and the make functions turn it into a
    // DateRange; from after to gives no rows.
    guarded(this, [this] { m_grid->setQuery(m_summary(std::pair{m_from->date(), m_to->date()})); });
}

void RangeStatisticsPage::searchAll()
{
    // Without dates the summary counts every line, whatever its date.
    guarded(this, [this] { m_grid->setQuery(m_summary(std::nullopt)); });
}

FunctionPage* makeGoodsSalesPage(QWidget* parent)
{
    const QString title = u"商品销售及利润统计"_s;
    // The Texts are caption, print title and export name, and the Names are, in order, grid, from,
    // to, search, search all, print and export.
    return new RangeStatisticsPage(
        u"statsales"_s, {title, title, title},
        {u"DBGridEh14"_s, u"DateTimePicker12"_s, u"DateTimePicker13"_s, u"SpeedButton73"_s,
         u"SpeedButton102"_s, u"SpeedButton74"_s, u"SpeedButton72"_s},
        itemColumns() + QList<GridColumn>{{u"fqty"_s, u"库存数量"_s, 65, {}, true},
                                          {u"fsaleqty"_s, u"销售数量"_s, 65, {}, true},
                                          {u"fsaleamt"_s, u"销售金额"_s, 85, money, true},
                                          {u"finamt"_s, u"成本金额"_s, 85, money, true},
                                          {u"flirun"_s, u"毛利润"_s, 85, money, true}},
        [](const auto& dates) { return statistics::goodsSales(rangeOf(dates)); }, parent);
}

FunctionPage* makeGoodsReturnsPage(QWidget* parent)
{
    const QString title = u"商品退货统计"_s;
    return new RangeStatisticsPage(
        u"statreturns"_s, {title, title, title},
        {u"DBGridEh15"_s, u"DateTimePicker14"_s, u"DateTimePicker15"_s, u"SpeedButton76"_s,
         u"SpeedButton105"_s, u"SpeedButton77"_s, u"SpeedButton75"_s},
        itemColumns() + QList<GridColumn>{{u"fsaleqty"_s, u"退货数量"_s, 80, money, true},
                                          {u"fsaleamt"_s, u"退货金额"_s, 90, money, true}},
        [](const auto& dates) { return statistics::goodsReturns(rangeOf(dates)); }, parent);
}

FunctionPage* makeStaffSalesPage(QWidget* parent)
{
    const QString title = u"员工销售业绩统计"_s;
    // Only this page's export name differs from its caption.
    return new RangeStatisticsPage(
        u"statstaff"_s, {title, title, u"员工业绩统计"_s},
        {u"DBGridEh16"_s, u"DateTimePicker16"_s, u"DateTimePicker17"_s, u"SpeedButton79"_s,
         u"SpeedButton106"_s, u"SpeedButton80"_s, u"SpeedButton78"_s},
        {{u"fworker"_s, u"员工姓名"_s, 120},
         {u"fqty"_s, u"售出数量"_s, 90, {}, true},
         {u"famt"_s, u"售出金额"_s, 110, money, true},
         {u"fcostamt"_s, u"成本金额"_s, 110, money, true},
         {u"flirun"_s, u"毛利润"_s, 110, money, true}},
        [](const auto& dates) { return statistics::staffSales(rangeOf(dates)); }, parent);
}

DrillDownPage::DrillDownPage(const QString& key, const QString& caption, QWidget* parent)
    : FunctionPage(key, caption, parent), m_summary(new DataGrid(this)), m_detail(new DataGrid(this))
{
    onEmptyGridPressed(m_summary, [this] { messages::info(this, statistics::noRecordsText); });
    connect(m_summary->view(), &QTableView::pressed, this, [this] {
        // Only a current row of 0 or more drills down, so drillDown always reads values from an
        // actual summary row.
        if (m_summary->currentRow() >= 0)
            guarded(this, [this] { drillDown(); });
    });
}

void DrillDownPage::placeGrids()
{
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_summary);
    split->addWidget(m_detail);
    // Equal stretch factors split the spare height evenly between the summary and the detail.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    body()->addWidget(split, 1);
}

void DrillDownPage::showSummary(const db::Query& query)
{
    // A new summary closes the detail until a row is pressed.
    guarded(this, [&] {
        // The detail is emptied before the new summary loads, so no drill-down of the old summary
        // stays beside rows it does not belong to.
        m_detail->setTable({});
        m_summary->setQuery(query);
    });
}

void DrillDownPage::showDetail(const db::Query& query)
{
    // There is no guard here: its callers run inside drillDown, which the press handler already
    // wraps in guarded.
    m_detail->setQuery(query);
}

DayStatisticsPage::DayStatisticsPage(QWidget* parent)
    : DrillDownPage(u"statday"_s, u"日销售及利润统计"_s, parent),
      m_from(makeDateField(this, u"DateTimePicker18"_s)), m_to(makeDateField(this, u"DateTimePicker19"_s))
{
    summary()->setObjectName(u"DBGridEh17"_s);
    summary()->setColumns(withFigures({{u"fdate"_s, u"日期"_s, 110}}));
    detail()->setObjectName(u"DBGridEh18"_s);
    // The detail adds the document number, matching the columns dayDocuments returns.
    detail()->setColumns(withFigures({{u"fdate"_s, u"销售日期"_s, 110}, {u"fnumber"_s, u"销售单号"_s, 130}}));
    auto* find = makePageButton(this, searchText, u"SpeedButton86"_s);
    auto* findAll = makePageButton(this, searchAllText, u"SpeedButton108"_s);
    auto* printHead = makePageButton(this, printHeadText, u"SpeedButton82"_s);
    auto* printBody = makePageButton(this, printBodyText, u"SpeedButton107"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(dayFromText, this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(toText, this));
    bar->addWidget(m_to);
    for (QToolButton* b : {find, findAll, printHead, printBody})
        bar->addWidget(b);
    bar->addStretch();
    body()->addLayout(bar);
    placeGrids();

    connect(find, &QToolButton::clicked, this, &DayStatisticsPage::search);
    connect(findAll, &QToolButton::clicked, this, &DayStatisticsPage::searchAll);
    connect(printHead, &QToolButton::clicked, this,
            [this] { printList(this, summary(), u"商品销售每日统计表"_s); });
    connect(printBody, &QToolButton::clicked, this,
            [this] { printList(this, detail(), u"商品销售每日明细表"_s); });
}

bool DayStatisticsPage::enter()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    search();
    return true;
}

void DayStatisticsPage::search()
{
    // Searching always passes the pickers' range here; only searchAll drops it.
    showSummary(statistics::daySummary(statistics::DateRange{m_from->date(), m_to->date()}));
}

void DayStatisticsPage::searchAll()
{
    showSummary(statistics::daySummary(std::nullopt));
}

void DayStatisticsPage::drillDown()
{
    // The pressed row's fdate text is parsed as an ISO date, and dayDocuments lists the documents
    // from that day's start to the start of the next day.
    const QDate day = QDate::fromString(summary()->currentValue(u"fdate"_s).toString(), Qt::ISODate);
    showDetail(statistics::dayDocuments(day));
}

void fillYearList(QComboBox* list)
{
    // The list runs from firstListedYear through the current year, one entry per year; count() - 1
    // selects the last entry, this year.
    const int thisYear = QDate::currentDate().year();
    list->clear();
    for (int year = statistics::firstListedYear; year <= thisYear; ++year)
        list->addItem(QString::number(year));
    list->setCurrentIndex(list->count() - 1);
}

MonthStatisticsPage::MonthStatisticsPage(QWidget* parent)
    : DrillDownPage(u"statmonth"_s, u"月销售及利润统计"_s, parent), m_year(new QComboBox(this))
{
    m_year->setObjectName(u"ComboBox7"_s);
    // The list is filled before enter's first search reads its current text.
    fillYearList(m_year);
    summary()->setObjectName(u"DBGridEh19"_s);
    summary()->setColumns(withFigures({{u"fyear"_s, u"年份"_s, 70}, {u"fmonth"_s, u"月份"_s, 60}}));
    detail()->setObjectName(u"DBGridEh20"_s);
    detail()->setColumns(withFigures(
        {{u"fyear"_s, u"年份"_s, 70}, {u"fmonth"_s, u"月份"_s, 60}, {u"fdate"_s, u"日期"_s, 110}}));
    auto* find = makePageButton(this, searchText, u"SpeedButton85"_s);
    auto* printHead = makePageButton(this, printHeadText, u"SpeedButton83"_s);
    auto* printBody = makePageButton(this, printBodyText, u"SpeedButton84"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(yearText, this));
    bar->addWidget(m_year);
    for (QToolButton* b : {find, printHead, printBody})
        bar->addWidget(b);
    bar->addStretch();
    body()->addLayout(bar);
    placeGrids();

    connect(find, &QToolButton::clicked, this, &MonthStatisticsPage::search);
    connect(printHead, &QToolButton::clicked, this,
            [this] { printList(this, summary(), u"商品销售月份统计表"_s); });
    connect(printBody, &QToolButton::clicked, this,
            [this] { printList(this, detail(), u"商品销售月份明细表"_s); });
}

bool MonthStatisticsPage::enter()
{
    // enter keeps whichever year was chosen before; only the list's first fill puts it on this
    // year.
    search();
    return true;
}

void MonthStatisticsPage::search()
{
    // The text is trimmed and parsed; a text that is not a number gives 0 by QString::toInt.
    showSummary(statistics::monthSummary(m_year->currentText().trimmed().toInt()));
}

void MonthStatisticsPage::drillDown()
{
    // The year comes from the list and the month from the pressed row's fmonth (1..12).
    showDetail(statistics::monthDays(m_year->currentText().trimmed().toInt(),
                                     summary()->currentValue(u"fmonth"_s).toInt()));
}

YearStatisticsPage::YearStatisticsPage(QWidget* parent)
    : DrillDownPage(u"statyear"_s, u"年销售及利润统计"_s, parent)
{
    summary()->setObjectName(u"DBGridEh21"_s);
    summary()->setColumns(withFigures({{u"fyear"_s, u"年份"_s, 70}}));
    detail()->setObjectName(u"DBGridEh22"_s);
    // The detail's year and month columns match the fyear and fmonth that monthSummary returns.
    detail()->setColumns(withFigures({{u"fyear"_s, u"年份"_s, 70}, {u"fmonth"_s, u"月份"_s, 60}}));
    auto* printHead = makePageButton(this, printHeadText, u"SpeedButton87"_s);
    auto* printBody = makePageButton(this, printBodyText, u"SpeedButton88"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(printHead);
    bar->addWidget(printBody);
    bar->addStretch();
    body()->addLayout(bar);
    placeGrids();
    connect(printHead, &QToolButton::clicked, this,
            [this] { printList(this, summary(), u"商品销售年度统计表"_s); });
    connect(printBody, &QToolButton::clicked, this,
            [this] { printList(this, detail(), u"商品销售年度明细表"_s); });
}

bool YearStatisticsPage::enter()
{
    // There are no pickers: the summary is every year with sales.
    showSummary(statistics::yearSummary());
    return true;
}

void YearStatisticsPage::drillDown()
{
    // The pressed row's fyear goes to monthSummary, so the detail reuses the month page's summary
    // query for that year.
    showDetail(statistics::monthSummary(summary()->currentValue(u"fyear"_s).toInt()));
}
