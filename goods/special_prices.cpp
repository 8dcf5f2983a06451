/*
 * Builds the special price search and writes t_itemtejia. An add is refused when no item is
 * chosen, when the price is not positive, or when the item already has a record. The existence
 * check and the insert run inside one db::inTransaction call.
 */
#include "goods/special_prices.h"

#include "db/transaction.h"
#include "db/values.h"

using namespace Qt::StringLiterals;

namespace goods {

db::Query searchSpecialPrices(SearchField field, const QString& text)
{
    // Any field other than Name or Barcode, Number included, searches fnumber.
    const QString column = field == SearchField::Name      ? u"fname"_s
                           : field == SearchField::Barcode ? u"fma"_s
                                                           : u"fnumber"_s;
    return {u"select * from view_itemtejia where %1 like ? escape '\\'"_s.arg(column),
            {containsPattern(text.trimmed())}};
}

Outcome addSpecialPrice(qint64 itemId, double price, const QDate& first, const QDate& last)
{
    if (itemId <= 0)
        return Outcome::refused(noItemChosenText);
    // Written as a negated comparison so that zero, negative prices and NaN are all refused.
    if (!(price > 0))
        return Outcome::refused(specialPriceNotPositiveText);
    return db::inTransaction([&]() -> Outcome {
        // The count runs in the same transaction as the insert, which keeps each item to at most
        // one record.
        if (db::scalar(u"select count(*) from t_itemtejia where fitemid=?"_s, {itemId}).toLongLong() > 0)
            return Outcome::refused(specialPriceExistsText);
        db::exec(u"insert into t_itemtejia(fitemid, ftejia, fdate1, fdate2) values (?,?,?,?)"_s,
                 {itemId, price, db::dateText(first), db::dateText(last)});
        return Outcome::done();
    });
}

Outcome deleteSpecialPrice(qint64 recordId)
{
    return db::inTransaction([&] {
        db::exec(u"delete from t_itemtejia where fid=?"_s, {recordId});
        return Outcome::done();
    });
}

} // namespace goods
