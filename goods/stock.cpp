/*
 * Provides the queries for the adjustment list and the current stock, the item lookup by code, and
 * the writes that keep t_item.fqty in step with t_biandong. saveAdjustment validates the entry,
 * then changes the item's stock and inserts the adjustment row under a single db::Transaction.
 * deleteAdjustment reverses that change before it removes the row. refreshStockValues recomputes
 * the stored cost value from stock and purchase price.
 */
#include "goods/stock.h"

#include "db/text_format.h"
#include "db/transaction.h"
#include "db/values.h"
#include "goods/items.h"

using namespace Qt::StringLiterals;

namespace stock {

db::Query adjustmentList(const QString& fieldChoice, const QString& text, const QDate& from, const QDate& to)
{
    // Every choice other than byReason, byItemNumber included, searches fnumber.
    const QString column = fieldChoice == byReason ? u"fmemo"_s : u"fnumber"_s;
    return {u"select * from view_bian where %1 like ? escape '\\' and fdate>=? and fdate<=? "
            u"order by fdate desc, fid desc"_s.arg(column),
            {goods::containsPattern(text.trimmed()), db::dateText(from), db::dateText(to)}};
}

db::Query allAdjustments()
{
    return {u"select * from view_bian order by fdate desc, fid desc"_s};
}

std::optional<FoundItem> itemByNumber(const QString& typed, QString* refusal)
{
    // The code is normalised with text::halfWidth and trimmed before the lookup. A code that is
    // empty afterwards is refused without a query.
    const QString code = text::halfWidth(typed).trimmed();
    if (code.isEmpty()) {
        *refusal = needCodeText;
        return std::nullopt;
    }
    // When several items share the number, only the first row returned is used.
    const db::Table found = db::select(u"select fid, fname from t_item where fnumber=? limit 1"_s, {code});
    if (found.rowCount() == 0) {
        *refusal = unknownCodeText;
        return std::nullopt;
    }
    return FoundItem{found.value(0, u"fid"_s).toLongLong(), found.value(0, u"fname"_s).toString()};
}

Outcome saveAdjustment(const Adjustment& adjustment)
{
    if (adjustment.itemName.isEmpty())
        return Outcome::refused(needItemText);
    if (adjustment.direction.trimmed().isEmpty())
        return Outcome::refused(needDirectionText);
    if (adjustment.reason.trimmed().isEmpty())
        return Outcome::refused(needReasonText);
    // The negated comparison refuses zero, negative quantities and NaN alike.
    if (!(adjustment.qty > 0))
        return Outcome::refused(badQuantityText);
    if (Outcome dated = db::checkDocumentDate(adjustment.date); !dated.ok)
        return dated;
    // The stored quantity stays positive and the direction carries the sign. For example, 5 with
    // "出库" gives a change of -5, and any direction other than directionIn subtracts.
    const double change = adjustment.direction == directionIn ? adjustment.qty : -adjustment.qty;
    // commit is reached only after both the stock update and the insert have run.
    db::Transaction transaction;
    db::exec(u"update t_item set fqty=fqty+? where fid=?"_s, {change, adjustment.itemId});
    db::exec(u"insert into t_biandong(fitemid,ftype,fmemo,fqty,fdate) values (?,?,?,?,?)"_s,
             {adjustment.itemId, adjustment.direction, adjustment.reason, adjustment.qty,
              db::dateText(adjustment.date)});
    transaction.commit();
    return Outcome::done(savedText);
}

void deleteAdjustment(qint64 id)
{
    db::Transaction transaction;
    // An "入库" row had added its quantity, any other row had taken it away.
    db::exec(u"update t_item set fqty=fqty-(select case when ftype=? then fqty else -fqty end "
             u"from t_biandong where fid=?) where fid=(select fitemid from t_biandong where fid=?)"_s,
             {directionIn, id, id});
    db::exec(u"delete from t_biandong where fid=?"_s, {id});
    transaction.commit();
}

void refreshStockValues()
{
    // Only rows whose value is out of date are written: on a large catalogue most are current.
    db::exec(u"update t_item set fincount=fqty*finprice where fincount is distinct from fqty*finprice"_s);
}

db::Query currentStock(const QString& op, double n, const QString& fieldChoice, const QString& text)
{
    // The operator is spliced into the SQL text, so only the listed comparisons are used; anything
    // else, such as "<=", becomes ">".
    const QString comparison = comparisons.contains(op.trimmed()) ? op.trimmed() : u">"_s;
    const goods::SearchField field = goods::searchFieldOf(fieldChoice);
    const QString column = field == goods::SearchField::Name      ? u"fname"_s
                           : field == goods::SearchField::Barcode ? u"fma"_s
                                                                  : u"fnumber"_s;
    // Only a fixed column name and a listed operator enter the SQL text; the limit and the pattern
    // go in as parameters.
    return {u"select * from view_item1 where fqty%1? and %2 like ? escape '\\'"_s.arg(comparison, column),
            {n, goods::containsPattern(text.trimmed())}};
}

db::Query stockOfCategory(const QString& nodeText)
{
    const QString node = nodeText.trimmed();
    // The all-categories root node lists every item instead of filtering by ftypename.
    if (node == goods::allCategories)
        return {u"select * from view_item1 order by fnumber"_s};
    return {u"select * from view_item1 where ftypename=? order by fnumber"_s, {node}};
}

} // namespace stock
