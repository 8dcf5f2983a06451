#pragma once

#include "db/query.h"

#include <QDate>
#include <QString>
#include <optional>

// The read-only summaries of the statistics pages: sales and gross profit per item, returns per item,
// sales per staff member, and sales and profit per day, per month of a year and per year with their
// drill-downs. A range runs from one whole day to another, both included; an empty range (from after
// to) gives no rows. Sales and returns count alike: return lines carry negative quantities and amounts.
//
// Per item, the cost is the period's quantity at the item's purchase price today. Per staff member, day,
// month and year, the cost is each line's quantity at the cost price recorded on the line at posting, so
// a past period keeps the cost it had. Staff, days, months and years read the figures kept per day and
// operator (t_saleday), which the database keeps up to date whenever a document is posted or deleted.
namespace statistics {

inline const QString noRecordsText = QStringLiteral("没有显示的记录！");

struct DateRange
{
    QDate from;
    QDate to;
};

// Goods sold: item columns of view_item (fitemnumber, fitemname, ftypename, ..., fqty stock, finprice)
// with fsaleqty, fsaleamt, finamt, flirun; items without lines in the range do not appear. Without a
// range, every line counts.
db::Query goodsSales(const std::optional<DateRange>& range);
// Goods returned: the same item columns with the returned quantity and money as positive fsaleqty and
// fsaleamt; only documents whose number contains "TH".
db::Query goodsReturns(const std::optional<DateRange>& range);
// Per operator who made the documents: fworker, fqty, famt, fcostamt, flirun.
db::Query staffSales(const std::optional<DateRange>& range);

// One row per day with sales: fdate, fqty, famt, fcost, flirun, oldest first.
db::Query daySummary(const std::optional<DateRange>& range);
// The documents of one day: fdate, fnumber, fqty, famt, fcost, flirun.
db::Query dayDocuments(const QDate& day);
// One row per month of the year with sales: fmonth (1..12), fyear (the year as text), fqty, famt,
// fcost, flirun.
db::Query monthSummary(int year);
// The days of one month of a year: fdate, fyear, fmonth, fqty, famt, fcost, flirun.
db::Query monthDays(int year, int month);
// One row per year with sales: fyear, fqty, famt, fcost, flirun.
db::Query yearSummary();

// The years the year list offers: firstListedYear up to the given (current) year.
inline constexpr int firstListedYear = 2008;

} // namespace statistics
