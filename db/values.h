#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {

// Yes/no columns hold 0 or 1; everything above the database reads them as "True" or "False".
QString yesNoText(const QVariant& value);
inline bool isYes(const QString& text)
{
    return text == QLatin1String("True");
}
inline int yesNoValue(bool yes)
{
    return yes ? 1 : 0;
}

// Dates are kept as ISO texts, so comparing texts compares dates.
QString dateText(const QDate& date);
QDate dateOf(const QVariant& value);

} // namespace db
