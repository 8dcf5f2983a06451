#include "db/connection.h"

#include "db/cursor.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace db {

namespace {
const QString connectionName = u"cqstore"_s;
const QString stillReadingText = u"数据库仍在读取中，无法关闭，请关闭打开的列表后再试！"_s;

std::map<const void*, std::function<void()>>& letGoes()
{
    static std::map<const void*, std::function<void()>> holders;
    return holders;
}
} // namespace

void addLetGo(const void* holder, std::function<void()> letGo)
{
    letGoes()[holder] = std::move(letGo);
}

void removeLetGo(const void* holder)
{
    letGoes().erase(holder);
}

void letGoOfReaders()
{
    for (const auto& [holder, letGo] : letGoes())
        letGo();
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

bool close(QString* error)
{
    if (!QSqlDatabase::contains(connectionName))
        return true;
    letGoOfReaders();
    // SQLite refuses to close a connection with a statement still open, and Qt then drops the handle
    // without closing it: the file would stay open, with its log, behind a connection that looks closed.
    if (Cursor::openCount() > 0) {
        if (error)
            *error = stillReadingText;
        return false;
    }
    {
        QSqlDatabase database = connection();
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return true;
}

bool open(const QString& filePath, QString* error)
{
    if (!close(error))
        return false;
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
