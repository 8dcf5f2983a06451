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
} // namespace

Outcome rebuild()
{
    return db::inTransaction([] {
        db::exec(u"delete from t_shopcount"_s);
        // A day with rent paid and nothing sold still lowers the store profit of its month.
        db::exec(uR"(with other as (
    select substr(fdate, 1, 10) as fdate,
           total(case when ftype = '收入' then famt end) as fshouru,
           0.0 - total(case when ftype = '支出' then famt end) as fzhichu
    from t_shouzhi where ftype in ('收入', '支出') and fdate is not null group by 1),
sales as (select fdate, sum(fqty) as fqty, sum(famt) as famt, sum(fcost) as fcost, sum(flirun) as flirun
    from t_saleday where fdate <> '' and flines > 0 group by fdate),
days as (select fdate from sales union select fdate from other)
insert into t_shopcount (fdate, fqty, famt, fcost, flirun, fshouru, fzhichu, fchunlirun)
select d.fdate, coalesce(g.fqty, 0), coalesce(g.famt, 0), coalesce(g.fcost, 0), coalesce(g.flirun, 0),
       coalesce(o.fshouru, 0), coalesce(o.fzhichu, 0),
       coalesce(g.flirun, 0) + coalesce(o.fshouru, 0) - coalesce(o.fzhichu, 0)
from days d left join sales g on g.fdate = d.fdate left join other o on o.fdate = d.fdate
order by d.fdate)"_s);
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
