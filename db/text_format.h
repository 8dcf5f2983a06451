#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The texts numbers and dates take on screens, slips and in document numbers.
namespace text {

// Shortest general decimal text, up to 15 significant digits: 10.625, 3, 99.5, -0.5.
QString number(double value);
// Two decimals, as grids and printouts show money: 12.50.
QString fixed2(double value);
// Thousands separators and two decimals, as balances and prices on screens and slips: 1,234.50.
QString thousands2(double value);
// Whole number text, rounded half away from zero: 3.
QString whole(double value);
// "yyMMddHHmmss", the stamp in document numbers and backup file names.
QString stamp(const QDateTime& moment);
// "2010年08月03日".
QString longDate(const QDate& date);
// A value under a display mask, as lists and slips show it: "" (as stored, decimals in their
// shortest text), "0.00", "#,##0.00", "0". NULL shows as an empty text.
QString masked(const QVariant& value, const QString& mask);
// Text in the shop's Windows code page (GBK), as spreadsheet files and receipt printers take it.
// Characters it cannot write become "?"; gbkAvailable() tells whether a converter exists at all.
QByteArray gbk(QStringView text);
bool gbkAvailable();
// Full-width letters, digits and signs (what a Chinese input method types) as their ASCII twins, and
// the ideographic space as a blank: "１２．５" reads "12.5", "Ａ－０１" reads "A-01". Codes typed this way
// are stored and looked up in ASCII, because a scanner types ASCII.
QString halfWidth(const QString& typed);
// A typed number: trimmed text, "." as separator, full-width digits, point and minus read as ASCII.
// Returns false for anything that is not a finite number.
bool parseNumber(const QString& typed, double* value);
// A typed date: year, month and day as 1985-12-12, 1985/12/12, 1985.12.12 or 19851212, full-width
// digits read as ASCII. Returns false for anything that is not a date of the calendar.
bool parseDate(const QString& typed, QDate* date);

} // namespace text
