#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QString>

// The store profit: goods profit plus sundry income less sundry expenses, per day in t_shopcount, summed
// per year and per month of a year.
namespace storeprofit {

inline const QString noRecordsText = QStringLiteral("没有显示的记录！");

// Refills t_shopcount from scratch in one transaction: one row for every day that has sales or income
// or expense entries, with the day's kept sales figures (0 without sales), its income, its expenses as
// a positive number and fchunlirun = flirun + fshouru - fzhichu. When the kept rows are those already,
// nothing is written.
Outcome rebuild();

// fyear, fqty, famt, fcost, flirun, fshouru, fzhichu, fchunlirun per year.
db::Query years();
// fmonth, fyear (as text), then the same seven figures per month of the year.
db::Query months(int year);

// The monthly figures the chart can show: choice text, value column and title ending.
struct ChartChoice
{
    QString text;
    QString column;
    QString titleEnd;
};
const QList<ChartChoice>& chartChoices();
// The chart's title for a year and a choice text ("店面利润" when the choice is unknown).
QString chartTitle(const QString& year, const QString& choice);
QString chartColumn(const QString& choice);

} // namespace storeprofit

namespace storeprofit {
// A bar's value mark, "##0.##元": at most two decimals, no trailing zeros, at least one whole digit.
QString chartMark(double value);
} // namespace storeprofit
