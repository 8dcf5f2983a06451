/*
 * Reads and writes the sundry income and expense rows of t_shouzhi. The two list queries share a
 * newest-first order, entry() loads one row into an Entry, and save() checks the entry, sets the
 * amount's sign and then inserts or updates. save() writes back into the caller's Entry, so
 * afterwards the amount carries its stored sign and a new entry holds its generated id.
 */
#include "accounts/ledger.h"

#include "db/values.h"
#include "goods/items.h"

using namespace Qt::StringLiterals;

namespace ledger {

namespace {
const QString newestFirst = u" order by fdate desc, fid desc"_s;
} // namespace

db::Query search(const QString& text, const QDate& from, const QDate& to)
{
    return {u"select * from t_shouzhi where fname like ? escape '\\' and fdate>=? and fdate<=?"_s +
                newestFirst,
            {goods::containsPattern(text.trimmed()), db::dateText(from), db::dateText(to)}};
}

db::Query all()
{
    return {u"select * from t_shouzhi"_s + newestFirst};
}

Entry entry(qint64 id)
{
    const db::Table table =
        db::select(u"select fid, fname, ftype, famt, fdate, fmemo from t_shouzhi where fid=?"_s, {id});
    if (table.rows.isEmpty())
        return {};
    const QVariantList& row = table.rows.first();
    // The columns are selected by name in the order of Entry's members, so positions 0 to 5 map
    // straight onto them.
    return {row.at(0).toLongLong(), row.at(1).toString(),  row.at(2).toString(),
            row.at(3).toDouble(),   db::dateOf(row.at(4)), row.at(5).toString()};
}

double storedAmount(const QString& type, double amount)
{
    // Example: an expense of 50 becomes -50, an expense of -50 stays -50, and income of 50 stays
    // 50.
    return type.trimmed() == expenseText && amount > 0 ? -amount : amount;
}

Outcome save(Entry& entry)
{
    if (entry.name.isEmpty())
        return Outcome::refused(needNameText);
    if (entry.type.isEmpty())
        return Outcome::refused(needTypeText);
    if (Outcome dated = db::checkDocumentDate(entry.date); !dated.ok)
        return dated;
    entry.amount = storedAmount(entry.type, entry.amount);
    const QVariantList values{entry.name, entry.type, entry.amount, db::dateText(entry.date), entry.memo};
    if (entry.id > 0) {
        db::exec(u"update t_shouzhi set fname=?, ftype=?, famt=?, fdate=?, fmemo=? where fid=?"_s,
                 values + QVariantList{entry.id});
    } else {
        const QSqlQuery done = db::exec(
            u"insert into t_shouzhi (fname, ftype, famt, fdate, fmemo) values (?,?,?,?,?)"_s, values);
        entry.id = done.lastInsertId().toLongLong();
    }
    return Outcome::done();
}

Outcome remove(qint64 id)
{
    db::exec(u"delete from t_shouzhi where fid=?"_s, {id});
    return Outcome::done();
}

} // namespace ledger
