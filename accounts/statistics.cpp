#include "accounts/statistics.h"

#include "db/values.h"

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// Documents of the range by their date (indexed): from the first day's start to the start of the day
// after the last, so a date kept with a time still falls on its day.
const QString inRange = u" s.fdate>=? and s.fdate<? "_s;

QVariantList bounds(const DateRange& range)
{
    return {db::dateText(range.from), db::dateText(range.to.addDays(1))};
}

const QString itemColumns =
    u"t2.fnumber as fitemnumber, t2.fname as fitemname, t2.ftypename, t2.fkuanhao, t2.fcolor, t2.fma, "
    u"t2.fdanwei, t2.fsize, t2.fpai, t2.fqty, t2.finprice, "_s;

// Sums per item first, then one lookup of each item's columns: the lines are read once. Over all dates
// the lines are read in the order they are stored ("not indexed"): walking them in item order through
// the item index would fetch each line from a page of its own.
db::Query perItem(const QString& sums, const QString& lines, const QVariantList& params)
{
    return {u"select "_s + itemColumns + sums +
                u" from (select e.fitemid, sum(e.fqty) as q, sum(e.fallmoney) as a "_s + lines +
                u" group by e.fitemid) t1 join view_item t2 on t2.fid=t1.fitemid order by t2.fnumber"_s,
            params};
}

const QString dayFigures =
    u"sum(fqty) as fqty, sum(famt) as famt, sum(fcost) as fcost, sum(flirun) as flirun"_s;

QString yearStart(int year)
{
    return db::dateText(QDate(year, 1, 1));
}

} // namespace

db::Query goodsSales(const std::optional<DateRange>& range)
{
    const QString sums = u"t1.q as fsaleqty, t1.a as fsaleamt, t1.q*t2.finprice as finamt, "
                         u"t1.a-t1.q*t2.finprice as flirun"_s;
    if (!range)
        return perItem(sums, u"from t_saleentry e not indexed"_s, {});
    return perItem(sums, u"from t_sale s join t_saleentry e on e.fnumber=s.fnumber where"_s + inRange,
                   bounds(*range));
}

db::Query goodsReturns(const std::optional<DateRange>& range)
{
    const QString sums = u"-t1.q as fsaleqty, -t1.a as fsaleamt, t1.q*t2.finprice as finamt, "
                         u"t1.a-t1.q*t2.finprice as flirun"_s;
    // Only a return's number carries "TH"; without dates its lines are found without their documents.
    if (!range)
        return perItem(sums, u"from t_saleentry e not indexed where e.fnumber like '%TH%'"_s, {});
    return perItem(
        sums,
        u"from t_sale s join t_saleentry e on e.fnumber=s.fnumber where s.fnumber like '%TH%' and"_s +
            inRange,
        bounds(*range));
}

db::Query staffSales(const std::optional<DateRange>& range)
{
    const QString select = u"select fworker, sum(fqty) as fqty, sum(famt) as famt, sum(fcost) as fcostamt, "
                           u"sum(flirun) as flirun from t_saleday "_s;
    if (!range)
        return {select + u"where flines>0 group by fworker order by fworker"_s};
    return {select + u"where fdate>=? and fdate<=? and flines>0 group by fworker order by fworker"_s,
            {db::dateText(range->from), db::dateText(range->to)}};
}

db::Query daySummary(const std::optional<DateRange>& range)
{
    const QString select = u"select fdate, "_s + dayFigures + u" from t_saleday where "_s;
    if (!range)
        return {select + u"fdate<>'' and flines>0 group by fdate order by fdate"_s};
    return {select + u"fdate>=? and fdate<=? and flines>0 group by fdate order by fdate"_s,
            {db::dateText(range->from), db::dateText(range->to)}};
}

db::Query dayDocuments(const QDate& day)
{
    return {
        u"select substr(s.fdate,1,10) as fdate, e.fnumber, sum(e.fqty) as fqty, sum(e.fallmoney) as famt, "
        u"sum(e.fqty*e.fcostprice) as fcost, sum(e.fallmoney-e.fqty*e.fcostprice) as flirun "
        u"from t_sale s join t_saleentry e on e.fnumber=s.fnumber where"_s +
            inRange + u"group by e.fnumber, substr(s.fdate,1,10) order by e.fnumber"_s,
        bounds({day, day})};
}

db::Query monthSummary(int year)
{
    return {u"select cast(substr(fdate,6,2) as integer) as fmonth, ? as fyear, "_s + dayFigures +
                u" from t_saleday where fdate>=? and fdate<? and flines>0 group by 1 order by 1"_s,
            {QString::number(year), yearStart(year), yearStart(year + 1)}};
}

db::Query monthDays(int year, int month)
{
    const QDate first(year, month, 1);
    return {u"select fdate, ? as fyear, ? as fmonth, "_s + dayFigures +
                u" from t_saleday where fdate>=? and fdate<? and flines>0 group by fdate order by fdate"_s,
            {QString::number(year), month, db::dateText(first), db::dateText(first.addMonths(1))}};
}

db::Query yearSummary()
{
    return {u"select cast(substr(fdate,1,4) as integer) as fyear, "_s + dayFigures +
            u" from t_saleday where fdate<>'' and flines>0 group by 1 order by 1"_s};
}

} // namespace statistics
