#include "accounts/store_profit.h"

#include "db/transaction.h"
#include "db/values.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace storeprofit {

namespace {
const QString figures = u"sum(fqty) as fqty, sum(famt) as famt, sum(fcost) as fcost, sum(flirun) as flirun, "
                        u"sum(fshouru) as fshouru, "
                        u"sum(fzhichu) as fzhichu, sum(fchunlirun) as fchunlirun"_s;

// The figures of every day in one grouped pass over the kept day figures and the ledger together: a
// join of two groupings by day would look each day up again in the other.
const QString dayFigures = uR"(select fdate, total(fqty), total(famt), total(fcost), total(flirun),
       total(fshouru), total(fzhichu), total(flirun) + total(fshouru) - total(fzhichu)
from (select fdate, fqty, famt, fcost, flirun, 0.0 as fshouru, 0.0 as fzhichu
          from t_saleday where fdate <> '' and flines > 0
      union all
      select substr(fdate, 1, 10), 0.0, 0.0, 0.0, 0.0, case when ftype = '收入' then famt else 0.0 end,
             case when ftype = '支出' then 0.0 - famt else 0.0 end
          from t_shouzhi where ftype in ('收入', '支出') and fdate is not null) as d
group by fdate order by fdate)"_s;
const QString columns = u"fdate, fqty, famt, fcost, flirun, fshouru, fzhichu, fchunlirun"_s;
} // namespace

Outcome rebuild()
{
    return db::inTransaction([] {
        // The figures are made once into a table of this connection's own (never written to disk), then
        // compared with the kept ones: opening the page again with nothing changed writes nothing, as a
        // write would wait for the disk.
        db::exec(u"create temp table if not exists t_shopcount_made as select * from t_shopcount where 1 = 0"_s);
        db::exec(u"delete from t_shopcount_made"_s);
        db::exec(u"insert into t_shopcount_made ("_s + columns + u") "_s + dayFigures);
        const db::Table same =
            db::select(u"select (select count(*) from t_shopcount_made) = (select count(*) from "
                       u"t_shopcount) and not exists (select "_s +
                       columns + u" from t_shopcount_made except select "_s + columns +
                       u" from t_shopcount) as same"_s);
        if (same.rowCount() != 1 || !same.value(0, u"same"_s).toBool()) {
            db::exec(u"delete from t_shopcount"_s);
            // A day with rent paid and nothing sold still lowers the store profit of its month.
            db::exec(u"insert into t_shopcount ("_s + columns + u") select "_s + columns +
                     u" from t_shopcount_made order by fdate"_s);
        }
        db::exec(u"delete from t_shopcount_made"_s);
        return Outcome::done();
    });
}

db::Query years()
{
    return {u"select cast(substr(fdate,1,4) as integer) as fyear, "_s + figures +
            u" from t_shopcount group by 1 order by 1"_s};
}

db::Query months(int year)
{
    return {u"select cast(substr(fdate,6,2) as integer) as fmonth, ? as fyear, "_s + figures +
                u" from t_shopcount where fdate>=? and fdate<? group by 1 order by 1"_s,
            {QString::number(year), db::dateText(QDate(year, 1, 1)), db::dateText(QDate(year + 1, 1, 1))}};
}

const QList<ChartChoice>& chartChoices()
{
    static const QList<ChartChoice> choices{
        {u"店面利润"_s, u"fchunlirun"_s, u"年店面利润情况综合分析"_s},
        {u"商品利润"_s, u"flirun"_s, u"年商品利润情况综合分析"_s},
        {u"商品销售"_s, u"famt"_s, u"年商品销售情况综合分析"_s},
        {u"商品成本"_s, u"fcost"_s, u"年商品成本情况综合分析"_s},
    };
    return choices;
}

namespace {
const ChartChoice& choiceOf(const QString& text)
{
    for (const ChartChoice& choice : chartChoices())
        if (choice.text == text)
            return choice;
    return chartChoices().first();
}
} // namespace

QString chartTitle(const QString& year, const QString& choice)
{
    return year + choiceOf(choice).titleEnd;
}

QString chartColumn(const QString& choice)
{
    return choiceOf(choice).column;
}

} // namespace storeprofit

namespace storeprofit {
QString chartMark(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0"_s)
        text = u"0"_s;
    return text + u"元"_s;
}
} // namespace storeprofit
