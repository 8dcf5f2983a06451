#include "accounts/receivables.h"

#include "db/transaction.h"
#include "db/values.h"
#include "goods/items.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace receivables {

namespace {
// A payment this close to the balance is the balance: typed amounts and stored sums differ by
// binary noise only below it.
constexpr double settleTolerance = 1e-9;
} // namespace

db::Query search(const QString& field, const QString& text)
{
    const QString column = field == byNameText ? u"fname"_s : u"fnumber"_s;
    return {u"select * from view_sale_she where %1 like ? escape '\\' order by fid"_s.arg(column),
            {goods::containsPattern(text.trimmed())}};
}

db::Query all()
{
    return {u"select * from view_sale_she order by fid"_s};
}

double balance(qint64 id)
{
    return db::scalar(u"select coalesce(fyuamt,0) from t_sale_she where fid=?"_s, {id}).toDouble();
}

Outcome pay(qint64 id, double amount, const QDate& date)
{
    if (!(amount > 0) || !std::isfinite(amount))
        return Outcome::refused(notPositiveText);
    if (Outcome dated = db::checkDocumentDate(date); !dated.ok)
        return dated;
    return db::inTransaction([&] {
        // Claim the row before reading what is owed, so that a payment taken at another counter at the
        // same moment is waited for and counted, never paid over.
        db::exec(u"update t_sale_she set fyiamt=fyiamt where fid=?"_s, {id});
        const double owed = balance(id);
        const double left = owed - amount;
        if (left < -settleTolerance * std::max(1.0, std::abs(owed)))
            return Outcome::refused(overpaidText);
        if (std::abs(left) <= settleTolerance * std::max(1.0, std::abs(owed)))
            db::exec(u"update t_sale_she set fyiamt=fyingamt, fhdate=? where fid=?"_s,
                     {db::dateText(date), id});
        else
            db::exec(u"update t_sale_she set fyiamt=fyiamt+?, fhdate=? where fid=?"_s,
                     {amount, db::dateText(date), id});
        db::exec(u"update t_sale_she set fyuamt=fyingamt-fyiamt where fid=?"_s, {id});
        return Outcome::done(paidText);
    });
}

Outcome clearSettled()
{
    db::exec(u"delete from t_sale_she where fyuamt=0"_s);
    return Outcome::done();
}

} // namespace receivables
