#include "db/schema.h"

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Adds (sign +1) or takes away (sign -1) the figures of one line under a day. A line whose document
// header is missing counts under the day '' until a header for it arrives.
QString lineToDay(const QString& day, const char* row, int sign)
{
    const QString r = QLatin1StringView(row);
    const QString s = sign > 0 ? u""_s : u"-"_s;
    return uR"(INSERT INTO t_saleday (fdate, flines, fqty, famt, fcost, flirun)
VALUES (%1, %2, %3coalesce(%4.fqty, 0), %3coalesce(%4.fallmoney, 0), %3coalesce(%4.fqty * %4.fcostprice, 0),
        %3coalesce(%4.fallmoney - %4.fqty * %4.fcostprice, 0))
ON CONFLICT (fdate) DO UPDATE SET flines = flines + excluded.flines, fqty = fqty + excluded.fqty,
    famt = famt + excluded.famt, fcost = fcost + excluded.fcost, flirun = flirun + excluded.flirun;
)"_s.arg(day, sign > 0 ? u"1"_s : u"-1"_s, s, r);
}

// Moves the figures of every line of one document from one day to another (a header arrives, goes or
// changes its date).
QString documentToDay(const QString& number, const QString& day, int sign)
{
    const QString s = sign > 0 ? u""_s : u"-"_s;
    return uR"(INSERT INTO t_saleday (fdate, flines, fqty, famt, fcost, flirun)
SELECT %2, %3count(*), %3total(fqty), %3total(fallmoney), %3total(fqty * fcostprice),
       %3total(fallmoney - fqty * fcostprice)
FROM t_saleentry WHERE fnumber = %1 HAVING count(*) > 0
ON CONFLICT (fdate) DO UPDATE SET flines = flines + excluded.flines, fqty = fqty + excluded.fqty,
    famt = famt + excluded.famt, fcost = fcost + excluded.fcost, flirun = flirun + excluded.flirun;
)"_s.arg(number, day, s);
}

QString dayOfHeader(const char* row)
{
    return u"coalesce((SELECT substr(fdate, 1, 10) FROM t_sale WHERE fnumber = %1.fnumber), '')"_s.arg(
        QLatin1StringView(row));
}

QString dayOf(const char* row)
{
    return u"coalesce(substr(%1.fdate, 1, 10), '')"_s.arg(QLatin1StringView(row));
}

// A day whose last line went loses its row, so the kept days are exactly the days that have lines.
const QString dropEmptyDays = u"DELETE FROM t_saleday WHERE flines <= 0;\n"_s;

QStringList saleDayFigures()
{
    return {
        uR"(CREATE TABLE IF NOT EXISTS t_saleday (
    fdate TEXT NOT NULL PRIMARY KEY,
    flines INTEGER NOT NULL,
    fqty REAL NOT NULL,
    famt REAL NOT NULL,
    fcost REAL NOT NULL,
    flirun REAL NOT NULL) WITHOUT ROWID)"_s,
        uR"(INSERT INTO t_saleday (fdate, flines, fqty, famt, fcost, flirun)
SELECT coalesce(substr(t_sale.fdate, 1, 10), ''), count(*), total(e.fqty), total(e.fallmoney),
       total(e.fqty * e.fcostprice), total(e.fallmoney - e.fqty * e.fcostprice)
FROM t_saleentry e LEFT JOIN t_sale ON t_sale.fnumber = e.fnumber
GROUP BY 1)"_s,
        u"CREATE TRIGGER IF NOT EXISTS trg_saleentry_insert AFTER INSERT ON t_saleentry BEGIN\n"_s +
            lineToDay(dayOfHeader("new"), "new", 1) + u"END"_s,
        u"CREATE TRIGGER IF NOT EXISTS trg_saleentry_delete AFTER DELETE ON t_saleentry BEGIN\n"_s +
            lineToDay(dayOfHeader("old"), "old", -1) + dropEmptyDays + u"END"_s,
        u"CREATE TRIGGER IF NOT EXISTS trg_saleentry_update AFTER UPDATE OF fnumber, fqty, fallmoney, "
        u"fcostprice ON t_saleentry BEGIN\n"_s +
            lineToDay(dayOfHeader("old"), "old", -1) + lineToDay(dayOfHeader("new"), "new", 1) + dropEmptyDays +
            u"END"_s,
        // Posting writes the header before its lines, so normally a new header has no lines yet.
        u"CREATE TRIGGER IF NOT EXISTS trg_sale_insert AFTER INSERT ON t_sale BEGIN\n"_s +
            documentToDay(u"new.fnumber"_s, u"''"_s, -1) + documentToDay(u"new.fnumber"_s, dayOf("new"), 1) +
            dropEmptyDays + u"END"_s,
        u"CREATE TRIGGER IF NOT EXISTS trg_sale_delete AFTER DELETE ON t_sale BEGIN\n"_s +
            documentToDay(u"old.fnumber"_s, dayOf("old"), -1) + documentToDay(u"old.fnumber"_s, u"''"_s, 1) +
            dropEmptyDays + u"END"_s,
        u"CREATE TRIGGER IF NOT EXISTS trg_sale_update AFTER UPDATE OF fnumber, fdate ON t_sale BEGIN\n"_s +
            documentToDay(u"old.fnumber"_s, dayOf("old"), -1) + documentToDay(u"old.fnumber"_s, u"''"_s, 1) +
            documentToDay(u"new.fnumber"_s, u"''"_s, -1) + documentToDay(u"new.fnumber"_s, dayOf("new"), 1) +
            dropEmptyDays + u"END"_s,
    };
}

} // namespace

// Each step brings the schema one version on. A new step goes at the end; a step that has been released
// is never changed, because shops' files have already taken it.
const QList<SchemaUpgrade>& schemaUpgrades()
{
    // The statistics by day, month and year and the store profit read kept figures per day (lines,
    // quantity, amount, cost at the price recorded on each line, profit) instead of every sale line.
    // Triggers keep them inside whatever transaction writes or deletes documents.
    static const QList<SchemaUpgrade> steps{
        {"sales figures per day", saleDayFigures()},
    };
    return steps;
}

} // namespace db
