#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>

namespace db {

// A statement that the database refused. Carries the database's own error text, which is what the
// operator is shown.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString code = {});
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // The engine's own code for what went wrong (the server's SQLSTATE), or empty.
    const QString& code() const { return m_code; }

private:
    QString m_message;
    QString m_code;
    QByteArray m_utf8;
};

// Runs one statement on the connection of the run with the values bound in order to its "?" marks.
// Throws Error when the statement fails.
QSqlQuery exec(const QString& sql, const QVariantList& params = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString& sql, const QVariantList& params = {});

// How a column's values are kept, from the declared type of the column it comes from.
enum class FieldKind
{
    Integer,
    Floating,
    YesNo,
    Text,
    LongText
};

// A whole result set in memory, with each column's kind; what lists, printouts and exports work on.
struct Table
{
    QStringList fields;
    QList<FieldKind> kinds;
    QList<QVariantList> rows;

    int columnOf(const QString& field) const { return fields.indexOf(field); }
    QVariant value(int row, const QString& field) const;
    int rowCount() const { return static_cast<int>(rows.size()); }
};

// A statement with its bound values, not yet run: what a list is given, so that it can read the rows
// as they are shown, sort them and sum them in the database.
struct Query
{
    QString sql;
    QVariantList params{};
};

// The query's rows in another order ("" keeps its own), from row `from` on: how a list reads what it
// shows again, sorted or after it let go of its statement.
Query reordered(const Query& query, const QString& orderBy, qsizetype from = 0);

// A column name as a statement names it, whatever characters it holds.
QString quoted(const QString& field);
// The sums of the named columns over the query's rows (0 over none), in one row.
Query summed(const Query& query, const QStringList& fields);
// How many rows the query has, in one row.
Query counted(const Query& query);

// Runs a query and reads all its rows. Yes/no columns come back as the texts "True" and "False".
Table select(const QString& sql, const QVariantList& params = {});
inline Table select(const Query& query)
{
    return select(query.sql, query.params);
}

} // namespace db
