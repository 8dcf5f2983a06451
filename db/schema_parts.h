#pragma once

// The pieces the schema is made of, shared by the file's schema code and the server's.

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace db::schemaparts {

struct DefaultRow
{
    QString table;
    QList<std::pair<QString, QVariant>> values;
};

// In SQLite's words; the server's schema code says them its own way.
QStringList tableStatements();
QStringList indexStatements();
QStringList viewStatements();
// A work table of the sale and return pages, and one of the gift and delivery dialogs.
QString saleWorkTable(const QString& table);
QString itemWorkTable(const QString& table);
// Keyed rows, inserted only where missing.
QList<DefaultRow> defaultRows();
const QStringList& recordTableNames();
// The columns of each record table this version reads.
const QHash<QString, QStringList>& recordColumns();

// Runs the statements of the schema on one query, keeping the first failure's text. A statement without
// values runs as it is (the server's driver can prepare only queries, not the schema's statements).
class Runner
{
public:
    explicit Runner(QSqlDatabase& database) : m_query(database) {}

    bool run(const QString& sql, const QVariantList& params = {})
    {
        bool ok = params.isEmpty() ? m_query.exec(sql) : m_query.prepare(sql);
        if (ok && !params.isEmpty()) {
            for (const QVariant& value : params)
                m_query.addBindValue(value);
            ok = m_query.exec();
        }
        if (!ok && m_error.isEmpty())
            m_error = m_query.lastError().text();
        return ok;
    }

    // The first column of the first row of sql (0 when there is none), or an invalid value when the
    // statement failed.
    QVariant value(const QString& sql)
    {
        if (!run(sql))
            return {};
        const QVariant result = m_query.next() ? m_query.value(0) : QVariant(0);
        m_query.finish();
        return result;
    }

    const QString& error() const { return m_error; }
    void finish() { m_query.finish(); }

private:
    QSqlQuery m_query;
    QString m_error;
};

} // namespace db::schemaparts
