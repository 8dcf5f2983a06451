#include "db/query.h"

#include "db/connection.h"
#include "db/values.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QSqlQuery exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error(query.lastError().text());
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        throw Error(query.lastError().text());
    return query;
}

QVariant scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = exec(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

QVariant Table::value(int row, const QString& field) const
{
    const int column = columnOf(field);
    if (column < 0 || row < 0 || row >= rowCount())
        return {};
    return rows.at(row).at(column);
}

namespace {

FieldKind kindOfDeclaredType(const QByteArray& declared)
{
    const QByteArray type = declared.toUpper();
    if (type.contains("BOOL"))
        return FieldKind::YesNo;
    if (type.contains("INT"))
        return FieldKind::Integer;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB") || type.contains("NUMERIC"))
        return FieldKind::Floating;
    if (type.contains("LONGTEXT"))
        return FieldKind::LongText;
    return FieldKind::Text;
}

// The statement handle behind a Qt query, to read the declared types of its columns.
sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

} // namespace

Table select(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = exec(sql, params);
    Table table;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    sqlite3_stmt* statement = statementOf(query);
    QList<bool> declared;
    for (int c = 0; c < columns; ++c) {
        table.fields << record.fieldName(c);
        const char* type = statement ? sqlite3_column_decltype(statement, c) : nullptr;
        declared << (type != nullptr);
        table.kinds << (type ? kindOfDeclaredType(QByteArray(type)) : FieldKind::Text);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QVariant value = query.value(c);
            if (table.kinds.at(c) == FieldKind::YesNo && !value.isNull())
                value = yesNoText(value);
            row << value;
        }
        table.rows << row;
    }
    // A computed column (a sum, a product) has no declared type: take the kind from its values.
    for (int c = 0; c < columns; ++c) {
        if (declared.at(c))
            continue;
        for (const QVariantList& row : std::as_const(table.rows)) {
            const QVariant& v = row.at(c);
            if (v.isNull())
                continue;
            const int id = v.metaType().id();
            if (id == QMetaType::Double)
                table.kinds[c] = FieldKind::Floating;
            else if (id == QMetaType::LongLong || id == QMetaType::Int)
                table.kinds[c] = FieldKind::Integer;
            break;
        }
    }
    return table;
}

} // namespace db
