#pragma once

// The statements "确定" runs for a sale, in their order and as the program writes them: what the raw
// floors beside the posting benchmarks run, on the file and on the server alike.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace posting {

// Each with its name, the one a server statement is prepared under.
inline const QList<std::pair<QByteArray, QString>> statements{
    {"totals", QStringLiteral("select total(fallmoney), total(fqty) from t_temp_sale where fcounter=?")},
    {"count", QStringLiteral("select count(*) from t_temp_sale where fcounter=?")},
    {"paid", QStringLiteral("update t_vip set fczamt=fczamt-? where fid=? and fczamt>=?")},
    {"points", QStringLiteral("select total(fallmoney) from t_temp_sale where fifjifen=1 and fcounter=?")},
    {"header",
     QStringLiteral("insert or ignore into t_sale(fnumber,fcardid,fallmoney,fallqty,falljifen,fworker,"
                    "fdate) values (?,?,?,?,?,?,?)")},
    {"lines", QStringLiteral("insert into t_saleentry(fnumber,fitemid,fysaleprice,fcostprice,fsaleprice,fqty,"
                             "fzhekou,fallmoney,fifjifen,fsaleamt) select ?,fitemid,fysaleprice,fcostprice,"
                             "fsaleprice,fqty,fzhekou,fallmoney,fifjifen,fsaleamt from t_temp_sale "
                             "where fcounter=? order by fid")},
    {"member", QStringLiteral("update t_vip set fvalue=fvalue+?, fallamt=fallamt+?, famtcount=famtcount+1 "
                              "where fid=?")},
    {"stock", QStringLiteral("update t_item set fqty=t_item.fqty-s.sold from (select fitemid, total(fqty) as "
                             "sold from t_temp_sale where fcounter=? group by fitemid order by fitemid) as s "
                             "where t_item.fid=s.fitemid and (?=0 or t_item.fqty>=s.sold)")},
    {"level", QStringLiteral("select t_vip.fvalue, t_viptype.fjifen from t_vip left join t_viptype on "
                             "t_viptype.fid=t_vip.flevelid where t_vip.fid=?")},
    {"reached", QStringLiteral("select fid, fjifen from t_viptype where fjifen is not null and fjifen<=? "
                               "order by fjifen desc, fid desc limit 1")},
    {"upgrade", QStringLiteral("update t_vip set flevelid=? where fid=?")},
    {"empty", QStringLiteral("delete from t_temp_sale where fcounter=?")},
};

inline QString sql(const QByteArray& name)
{
    for (const auto& [n, text] : statements)
        if (n == name)
            return text;
    return {};
}

} // namespace posting
