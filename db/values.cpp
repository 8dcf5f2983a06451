#include "db/values.h"

#include "db/engine.h"
#include "db/query.h"
#include "db/text_format.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace db {

QString yesNoText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return (text == u"1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0) ? u"True"_s : u"False"_s;
    }
    return value.toLongLong() != 0 ? u"True"_s : u"False"_s;
}

QString dateText(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

Outcome checkDocumentDate(const QDate& date, const QDate& today)
{
    if (!date.isValid() || date > today)
        return Outcome::refused(futureDateText);
    if (date.year() < 2000)
        return Outcome::refused(earlyDateText);
    return Outcome::done();
}

QDate dateOf(const QVariant& value)
{
    return QDate::fromString(value.toString().left(10), u"yyyy-MM-dd"_s);
}

QString claimDocumentNumber(const QString& number, const std::function<bool(const QString&)>& insertHeader)
{
    constexpr qsizetype stampLength = 12;
    const QString prefix = number.left(number.size() - stampLength);
    const QString digits = number.right(stampLength);
    auto part = [&](int at) { return digits.mid(at, 2).toInt(); };
    // Counted in UTC, so that a change of the clocks never makes a second twice or skips one.
    QDateTime at(QDate(2000 + part(0), part(2), part(4)), QTime(part(6), part(8), part(10)), Qt::UTC);
    QString candidate = number;
    // An hour of numbers is more than any shop's counters post in one second.
    for (int tries = 0; tries < 3600; ++tries) {
        // On the server a header another counter wrote but has not committed yet would be waited for;
        // each posting holds a lock on the number it writes until it ends, so a number being written
        // elsewhere is passed over at once instead.
        const bool free =
            !onServer() || scalar(u"select pg_try_advisory_xact_lock(hashtext(?))"_s, {candidate}).toBool();
        if (free && insertHeader(candidate))
            return candidate;
        if (!at.isValid())
            break;
        at = at.addSecs(1);
        candidate = prefix + text::stamp(at);
    }
    throw Error(noFreeNumberText);
}

} // namespace db
