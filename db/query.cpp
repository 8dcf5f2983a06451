#include "db/query.h"

#include "db/connection.h"
#include "db/values.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlDriver>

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

// The connection's own handle: lists read their rows straight from it, which for long lists is several
// times faster than going through QSqlQuery cell by cell.
sqlite3* handleOf(const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Finalises the statement however the read ends.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

void bind(sqlite3* connection, sqlite3_stmt* statement, int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(connection)));
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return {};
    }
}

} // namespace

Table select(const QString& sql, const QVariantList& params)
{
    sqlite3* connectionHandle = handleOf(connection());
    if (!connectionHandle || !connection().isOpen())
        throw Error(u"数据库没有打开！"_s);
    Statement statement;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(connectionHandle, utf8.constData(), static_cast<int>(utf8.size()), &statement.handle,
                           nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(connectionHandle)));
    for (int i = 0; i < params.size(); ++i)
        bind(connectionHandle, statement.handle, i + 1, params.at(i));

    Table table;
    const int columns = sqlite3_column_count(statement.handle);
    QList<bool> declared;
    QList<bool> yesNo;
    for (int c = 0; c < columns; ++c) {
        table.fields << QString::fromUtf8(sqlite3_column_name(statement.handle, c));
        const char* type = sqlite3_column_decltype(statement.handle, c);
        declared << (type != nullptr);
        table.kinds << (type ? kindOfDeclaredType(QByteArray(type)) : FieldKind::Text);
        yesNo << (table.kinds.last() == FieldKind::YesNo);
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QVariant value = columnValue(statement.handle, c);
            if (yesNo.at(c) && !value.isNull())
                value = yesNoText(value);
            row << value;
        }
        table.rows << row;
    }
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(connectionHandle)));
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
