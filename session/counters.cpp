#include "session/counters.h"

#include "db/connection.h"
#include "db/query.h"

using namespace Qt::StringLiterals;

namespace counters {

namespace {

// Times are kept in UTC as ISO text, so that text comparison is time comparison.
QString timeText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

} // namespace

void logIn(const QString& worker, const QDateTime& now)
{
    db::exec(u"insert into t_counter (fcounter, fworker, fbeat) values (?, ?, ?) "
             u"on conflict (fcounter) do update set fworker = excluded.fworker, fbeat = excluded.fbeat"_s,
             {db::counter(), worker, timeText(now)});
}

void beat(const QDateTime& now)
{
    db::exec(u"update t_counter set fbeat = ? where fcounter = ?"_s, {timeText(now), db::counter()});
}

void logOut()
{
    db::exec(u"delete from t_counter where fcounter = ?"_s, {db::counter()});
}

QStringList othersLoggedIn(const QDateTime& now)
{
    QStringList others;
    const db::Table rows = db::select(
        u"select fcounter, fworker from t_counter where fcounter <> ? and fbeat >= ? order by fcounter"_s,
        {db::counter(), timeText(now.addSecs(-staleSeconds))});
    for (const QVariantList& row : rows.rows)
        others << counterText.arg(row.at(0).toString(), row.at(1).toString().trimmed());
    return others;
}

Outcome refuseWhileOthersLoggedIn(const QDateTime& now)
{
    const QStringList others = othersLoggedIn(now);
    if (others.isEmpty())
        return Outcome::done();
    return Outcome::refused(othersLoggedInText.arg(others.join(u"、"_s)));
}

} // namespace counters
