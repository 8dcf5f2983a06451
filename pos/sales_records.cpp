#include "pos/sales_records.h"

#include "db/transaction.h"
#include "db/values.h"
#include "goods/items.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

// Dates may carry a time of day, so the last day is included by comparing with the day after it. Within
// one day the stamp after the two-letter prefix orders the documents by the moment they were started.
const QString newestFirst = u" order by substr(fdate, 1, 10) desc, substr(fnumber, 3) desc"_s;

} // namespace

SearchField searchFieldOf(const QString& choiceText)
{
    if (choiceText == byCardText)
        return SearchField::Card;
    if (choiceText == byWorkerText)
        return SearchField::Worker;
    return SearchField::Number;
}

db::Query search(SearchField field, const QString& text, const QDate& from, const QDate& to)
{
    const QString column = field == SearchField::Card     ? u"fvipnumber"_s
                           : field == SearchField::Worker ? u"fworker"_s
                                                          : u"fnumber"_s;
    return {u"select * from view_sale where %1 like ? escape '\\' and fdate>=? and fdate<?"_s.arg(column) +
                newestFirst,
            {goods::containsPattern(text.trimmed()), db::dateText(from), db::dateText(to.addDays(1))}};
}

db::Query all()
{
    return {u"select * from view_sale"_s + newestFirst};
}

db::Query lines(const QString& documentNumber)
{
    // The columns of view_saleentry, in the order the lines were scanned: the order the lines were written,
    // which only the table knows.
    return {uR"(select t_saleentry.fnumber, t_saleentry.fitemid, t_item.fnumber as fitemnumber, t_item.fname,
       t_item.fkuanhao, t_item.fcolor, t_item.fsize, t_saleentry.fqty, t_saleentry.fysaleprice,
       t_saleentry.fzhekou, t_saleentry.fsaleprice, t_saleentry.fallmoney, t_saleentry.fcostprice,
       t_saleentry.fifjifen, t_saleentry.fsaleamt
from t_saleentry left join t_item on t_item.fid = t_saleentry.fitemid
where t_saleentry.fnumber = ? order by t_saleentry.rowid)"_s,
            {documentNumber}};
}

Outcome remove(const QString& documentNumber)
{
    return db::inTransaction([&] {
        const db::Table header = db::select(
            u"select fcardid, coalesce(falljifen,0), coalesce(fallmoney,0) from t_sale where fnumber=?"_s,
            {documentNumber});
        if (header.rows.isEmpty())
            return Outcome::refused(noRecordsText);
        const QVariantList& row = header.rows.first();
        // A sale's positive quantities go back on the shelf; a return's negative ones come off again.
        db::exec(u"update t_item set fqty=fqty+(select sum(e.fqty) from t_saleentry e where e.fnumber=? and "
                 "e.fitemid=t_item.fid) where fid in (select fitemid from t_saleentry where fnumber=?)"_s,
                 {documentNumber, documentNumber});
        db::exec(u"update t_vip set fvalue=fvalue-?, fallamt=fallamt-? where fid=?"_s,
                 {row.at(1).toDouble(), row.at(2).toDouble(), row.at(0)});
        db::exec(u"delete from t_saleentry where fnumber=?"_s, {documentNumber});
        db::exec(u"delete from t_sale where fnumber=?"_s, {documentNumber});
        return Outcome::done();
    });
}

} // namespace records
