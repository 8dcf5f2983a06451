#pragma once

#include "accounts/statistics_pages.h"

class ProfitChartDialog;
class QToolButton;

// "店面综合利润统计": the store profit per year, made anew from the sales and the ledger each time the page
// opens (written only when they have changed), the months of the year pressed, and their chart.
class ProfitPage : public DrillDownPage
{
    Q_OBJECT
public:
    explicit ProfitPage(QWidget* parent = nullptr);
    bool enter() override;
    void openChart();

protected:
    void drillDown() override;

private:
    QToolButton* m_chartButton;
    ProfitChartDialog* m_chart;
};
