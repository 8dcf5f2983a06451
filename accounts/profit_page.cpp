/*
 * Implements the store profit page on a DrillDownPage. Entering rebuilds the profit figures and
 * lists them by year in the summary grid. Drilling into a year fills the detail grid with its
 * months, and the chart button hands that month table to a ProfitChartDialog. Both grids share the
 * profit columns, with the year in front, and for the detail grid the month as well.
 */
#include "accounts/profit_page.h"

#include "accounts/profit_chart_dialog.h"
#include "accounts/store_profit.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString money = u"0.00"_s;

QList<GridColumn> profitColumns()
{
    return {{u"fqty"_s, u"销售数量"_s, 70, {}, true},         {u"famt"_s, u"销售金额"_s, 85, money, true},
            {u"fcost"_s, u"成本金额"_s, 85, money, true},     {u"flirun"_s, u"商品利润"_s, 85, money, true},
            {u"fshouru"_s, u"其他收入"_s, 85, money, true},   {u"fzhichu"_s, u"其他支出"_s, 85, money, true},
            {u"fchunlirun"_s, u"店面利润"_s, 85, money, true}};
}
} // namespace

ProfitPage::ProfitPage(QWidget* parent)
    : DrillDownPage(u"profit"_s, u"店面综合利润统计"_s, parent),
      m_chartButton(makePageButton(this, u"★ 图表分析"_s, u"SpeedButton81"_s)),
      m_chart(new ProfitChartDialog(this))
{
    summary()->setObjectName(u"DBGridEh24"_s);
    summary()->setColumns(QList<GridColumn>{{u"fyear"_s, u"年份"_s, 60}} + profitColumns());
    detail()->setObjectName(u"DBGridEh25"_s);
    detail()->setColumns(QList<GridColumn>{{u"fyear"_s, u"年份"_s, 60}, {u"fmonth"_s, u"月份"_s, 50}} +
                         profitColumns());
    auto* printHead = makePageButton(this, u"★ 打印表头"_s, u"SpeedButton103"_s);
    auto* printBody = makePageButton(this, u"★ 打印表体"_s, u"SpeedButton104"_s);
    auto* bar = new QHBoxLayout;
    bar->addWidget(printHead);
    bar->addWidget(printBody);
    bar->addWidget(m_chartButton);
    bar->addStretch();
    body()->addLayout(bar);
    placeGrids();

    connect(printHead, &QToolButton::clicked, this,
            [this] { printList(this, summary(), u"店面综合利润年度统计表"_s); });
    connect(printBody, &QToolButton::clicked, this,
            [this] { printList(this, detail(), u"店面综合利润月份统计表"_s); });
    connect(m_chartButton, &QToolButton::clicked, this, &ProfitPage::openChart);
}

bool ProfitPage::enter()
{
    // The chart stays disabled until a year has been drilled into, since the chart is drawn from
    // the detail grid's months.
    m_chartButton->setEnabled(false);
    Outcome outcome;
    // An error is shown only when rebuild() ran and reported a failure; the yearly summary is
    // listed in any case.
    if (guarded(this, [&] { outcome = storeprofit::rebuild(); }) && !outcome.ok)
        messages::error(this, outcome.message);
    showSummary(storeprofit::years());
    return true;
}

void ProfitPage::drillDown()
{
    // The year of the current summary row selects which months are shown.
    showDetail(storeprofit::months(summary()->currentValue(u"fyear"_s).toInt()));
    m_chartButton->setEnabled(true);
}

void ProfitPage::openChart()
{
    if (detail()->rowCount() == 0) {
        messages::info(this, storeprofit::noRecordsText);
        return;
    }
    // showFor() keeps its own copy of the detail table for as long as the dialog is open.
    m_chart->showFor(detail()->table());
}
