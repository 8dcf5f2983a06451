#include "db/connection.h"

#include "db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace db {

namespace {
const QString connectionName = u"cqstore"_s;
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(connectionName, false);
}

sqlite3* nativeHandle()
{
    if (!isOpen())
        return nullptr;
    const QSqlDatabase database = connection();
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool isOpen()
{
    return QSqlDatabase::contains(connectionName) && connection().isOpen();
}

void close()
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase database = connection();
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool open(const QString& filePath, QString* error)
{
    close();
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    bool ok = false;
    QString failure;
    // The handles live in this block so that a refused file's connection is no longer in use when
    // close() removes it.
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        database.setDatabaseName(filePath);
        if (!database.open()) {
            failure = database.lastError().text();
        } else {
            QSqlQuery pragma(database);
            pragma.exec(u"PRAGMA foreign_keys=OFF"_s);
            // The journal mode is written into the file, so it is set only once the file has passed as
            // ours: a refused file stays exactly as it was.
            ok = pragma.exec(u"PRAGMA synchronous=FULL"_s) && ensureSchema(database, &failure) &&
                 pragma.exec(u"PRAGMA journal_mode=WAL"_s);
            if (!ok && failure.isEmpty())
                failure = pragma.lastError().text();
        }
    }
    if (ok)
        return true;
    if (error)
        *error = failure;
    close();
    return false;
}

} // namespace db
