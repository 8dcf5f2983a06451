#include "db/cursor.h"

#include "db/connection.h"
#include "db/values.h"

#include <QSqlDriver>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

int openCursors = 0;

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

} // namespace

Cursor::Cursor(const Query& query) : m_connection(handleOf(connection()))
{
    if (!m_connection || !connection().isOpen())
        throw Error(u"数据库没有打开！"_s);
    const QByteArray utf8 = query.sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection, utf8.constData(), static_cast<int>(utf8.size()), &m_statement,
                           nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(m_connection)));
    try {
        for (int i = 0; i < query.params.size(); ++i)
            bind(m_connection, m_statement, i + 1, query.params.at(i));
    } catch (...) {
        sqlite3_finalize(m_statement);
        throw;
    }
    ++openCursors;
    const int columns = sqlite3_column_count(m_statement);
    for (int c = 0; c < columns; ++c) {
        m_fields << QString::fromUtf8(sqlite3_column_name(m_statement, c));
        const char* type = sqlite3_column_decltype(m_statement, c);
        m_kinds << (type ? kindOfDeclaredType(QByteArray(type)) : FieldKind::Text);
        if (!type)
            m_undeclared << c;
    }
}

Cursor::~Cursor()
{
    sqlite3_finalize(m_statement);
    --openCursors;
}

int Cursor::openCount()
{
    return openCursors;
}

bool Cursor::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        throw Error(QString::fromUtf8(sqlite3_errmsg(m_connection)));
    for (qsizetype i = 0; i < m_undeclared.size();) {
        const int c = m_undeclared.at(i);
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_NULL:
            ++i;
            continue;
        case SQLITE_INTEGER:
            m_kinds[c] = FieldKind::Integer;
            break;
        case SQLITE_FLOAT:
            m_kinds[c] = FieldKind::Floating;
            break;
        default:
            break;
        }
        m_undeclared.removeAt(i);
    }
    return true;
}

Cursor::Cell Cursor::cell(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Cell::Integer;
    case SQLITE_FLOAT:
        return Cell::Floating;
    case SQLITE_NULL:
        return Cell::Null;
    default:
        return Cell::Text;
    }
}

qint64 Cursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Cursor::floating(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView Cursor::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QVariant Cursor::value(int column) const
{
    QVariant value;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        value = QVariant(static_cast<qlonglong>(integer(column)));
        break;
    case SQLITE_FLOAT:
        value = QVariant(floating(column));
        break;
    case SQLITE_TEXT:
        value = QVariant(QString::fromUtf8(utf8(column)));
        break;
    case SQLITE_BLOB:
        value = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                    sqlite3_column_bytes(m_statement, column)));
        break;
    default:
        return {};
    }
    return m_kinds.at(column) == FieldKind::YesNo ? QVariant(yesNoText(value)) : value;
}

} // namespace db
