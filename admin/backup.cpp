#include "admin/backup.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/text_format.h"
#include "session/counters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace backup {

namespace {

const QString partSuffix = u".part"_s;
const QString automaticSuffix = u"-auto.kmb"_s;
constexpr qint64 chunkSize = 1 << 20;

[[noreturn]] void fail(const QString& why)
{
    throw db::Error(why);
}

QByteArray pathBytes(const QString& path)
{
    return QFile::encodeName(path);
}

// A connection of our own on a file other than the live database.
struct Connection
{
    sqlite3* handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
    QString error() const { return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : u"out of memory"_s; }
};

// Flushes a written file to the disk, so that a rename never publishes a file whose bytes are still in
// the cache when the power goes.
void flushToDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        fail(u"无法写入文件："_s + path);
}

// A rename lives in the folder's entries: only flushing the folder itself puts it on the disk.
void flushFolder(const QString& folder)
{
    const int handle = ::open(pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = handle >= 0 && ::fsync(handle) == 0;
    if (handle >= 0)
        ::close(handle);
    if (!flushed)
        fail(u"无法写入文件："_s + folder);
}

// Part files a killed backup or restore left behind; the next one removes them before it starts.
void removeStaleParts(const QString& folder, const QStringList& patterns)
{
    const QDir dir(folder);
    QStringList filters;
    for (const QString& pattern : patterns)
        filters << pattern << pattern + u"-*"_s;
    for (const QString& name : dir.entryList(filters, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

const QStringList backupParts{u"cqdata*.kmb.part"_s, u"cqdata*.kmb.raw.part"_s};
const QStringList restoreParts{u"*.restore.part"_s, u"cqdata*.before-restore.part"_s};

// Moves a finished file over its final name, replacing what was there.
void publish(const QString& part, const QString& target)
{
    flushToDisk(part);
    if (std::rename(pathBytes(part).constData(), pathBytes(target).constData()) != 0)
        fail(u"无法写入文件："_s + target);
    flushFolder(QFileInfo(target).absolutePath());
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
    QFile::remove(path + u"-journal"_s);
}

// Writes the file through gzip, a chunk at a time.
void compressFile(const QString& from, const QString& to, const Between& between)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fail(u"无法读取文件："_s + from);
    gzFile out = gzopen(pathBytes(to).constData(), "wb1");
    if (!out)
        fail(u"无法写入文件："_s + to);
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    bool ok = true;
    qint64 got = 0;
    while (ok && (got = in.read(buffer.data(), chunkSize)) > 0) {
        ok = gzwrite(out, buffer.constData(), static_cast<unsigned>(got)) == got;
        if (ok && between)
            between();
    }
    ok = gzclose(out) == Z_OK && ok && got == 0;
    if (!ok)
        fail(u"无法写入文件："_s + to);
}

// The size a database file's header declares (page size × page count); 0 when the header keeps no
// size; -1 when the bytes do not start a database at all.
qint64 declaredSize(QByteArrayView head)
{
    if (head.size() < 100 || !head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return -1;
    auto number = [head](int at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | static_cast<quint8>(head[at + i]);
        return value;
    };
    const quint32 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    const quint32 pages = number(28, 4);
    // The page count is kept only while the change counter and its "valid for" copy agree.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || number(24, 4) != number(92, 4))
        return 0;
    return static_cast<qint64>(pageSize) * pages;
}

void needSpace(const QString& folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() < bytes)
        fail(noSpaceText);
}

// Copies a backup into a file of its own, unpacking a compressed one (gzip reads a plain file as it is).
// Unpacking stops at the size the database's header declares: a file that unpacks beyond it is damaged
// or built to fill the disk. A plain database file brings its write-ahead log along, so that SQLite
// reads the commits still in it when the copy is opened.
void unpack(const QString& from, const QString& to, const Between& between)
{
    if (!QFileInfo(from).isFile())
        fail(u"文件不存在："_s + from);
    gzFile in = gzopen(pathBytes(from).constData(), "rb");
    if (!in)
        fail(u"无法读取文件："_s + from);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        gzclose(in);
        fail(u"无法写入文件："_s + to);
    }
    const QString folder = QFileInfo(to).absolutePath();
    const bool plain = gzdirect(in) != 0;
    const QString log = from + u"-wal"_s;
    const qint64 logSize = plain && QFileInfo(log).isFile() ? QFileInfo(log).size() : 0;
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    int got = 0;
    qint64 total = 0;
    qint64 limit = -1;
    QString refusal;
    while (refusal.isEmpty() && (got = gzread(in, buffer.data(), static_cast<unsigned>(chunkSize))) > 0) {
        if (limit < 0) {
            const qint64 declared = declaredSize(QByteArrayView(buffer.constData(), got));
            if (declared < 0 || (declared == 0 && !plain)) {
                refusal = declared < 0 ? notDatabaseText : damagedText;
                break;
            }
            limit = plain ? QFileInfo(from).size() : declared;
            try {
                needSpace(folder, limit + logSize);
            } catch (const db::Error& e) {
                refusal = e.message();
                break;
            }
        }
        total += got;
        if (total > limit)
            refusal = damagedText;
        else if (out.write(buffer.constData(), got) != got)
            refusal = u"无法写入文件："_s + to;
        else if (between)
            between();
    }
    // Closing reports a compressed file whose checksum does not match its content.
    const bool closed = gzclose(in) == Z_OK;
    out.close();
    if (!refusal.isEmpty())
        fail(refusal);
    if (total == 0)
        fail(notDatabaseText);
    if (got < 0 || !closed)
        fail(damagedText);
    if (out.error() != QFileDevice::NoError)
        fail(u"无法写入文件："_s + to);
    if (logSize > 0 && !QFile::copy(log, to + u"-wal"_s))
        fail(u"无法读取文件："_s + log);
}

// What an SQLite failure on a file offered for restore means to the operator.
QString reasonOf(int code, const QString& text)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return notDatabaseText;
    case SQLITE_CORRUPT:
        return damagedText;
    case SQLITE_FULL:
        return noSpaceText;
    default:
        return text;
    }
}

// The checks a database file must pass before it may become the store's database: SQLite reads it
// whole without fault, and the store's schema check accepts it (which also makes its derived objects
// again where they are missing). It leaves the file standing alone, its log folded in.
Outcome checkUnpacked(const QString& path, QString* detail)
{
    auto refuse = [detail](const QString& why) {
        if (detail)
            *detail = why;
        return Outcome::refused(restoreFailedText);
    };
    {
        Connection connection;
        auto sqliteRefusal = [&] {
            return refuse(reasonOf(sqlite3_extended_errcode(connection.handle), connection.error()));
        };
        if (sqlite3_open_v2(pathBytes(path).constData(), &connection.handle, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            return sqliteRefusal();
        // The index checks look rows up all over the file: a cache that holds a good part of it makes
        // them several times faster.
        sqlite3_exec(connection.handle, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection.handle, "PRAGMA user_version", -1, &statement, nullptr) !=
            SQLITE_OK)
            return sqliteRefusal();
        if (sqlite3_step(statement) != SQLITE_ROW) {
            sqlite3_finalize(statement);
            return sqliteRefusal();
        }
        const int version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        // Version 0 is an empty file or another program's: a restore never starts a new shop.
        if (version < 1)
            return refuse(notDatabaseText);
        QStringList problems;
        if (sqlite3_prepare_v2(connection.handle, "PRAGMA integrity_check", -1, &statement, nullptr) !=
            SQLITE_OK)
            return sqliteRefusal();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            return sqliteRefusal();
        if (problems != QStringList{u"ok"_s})
            return refuse(damagedText);
    }
    const QString name = u"cqstore-restore-check"_s;
    QString why;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        database.setDatabaseName(path);
        if (!database.open()) {
            why = database.lastError().text();
        } else {
            QSqlQuery mode(database);
            if (db::ensureSchema(database, &why)) {
                if (!mode.exec(u"PRAGMA journal_mode=DELETE"_s) || !mode.next() ||
                    mode.value(0).toString() != u"delete"_s)
                    why = mode.lastError().text().isEmpty() ? stillInUseText : mode.lastError().text();
                mode.finish();
            } else if (why.isEmpty()) {
                why = damagedText;
            }
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!why.isEmpty())
        return refuse(why);
    return Outcome::done();
}

// The online backup of the live database into target, then the file made ready to travel: written
// through gzip when asked for, or as it is.
Made writeBackup(const QString& target, bool compress, const Between& between, QString* detail)
{
    const QString part = target + partSuffix;
    const QString raw = target + u".raw"_s + partSuffix;
    try {
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir())
            fail(u"备份路径不存在："_s + folder);
        removeStaleParts(folder, backupParts);
        if (compress) {
            copyLiveDatabase(raw, pagesPerStep, between);
            compressFile(raw, part, between);
            QFile::remove(raw);
        } else {
            copyLiveDatabase(part, pagesPerStep, between);
        }
        publish(part, target);
    } catch (const db::Error& e) {
        removeWithCompanions(raw);
        removeWithCompanions(part);
        if (detail)
            *detail = e.message();
        return {Outcome::refused(backupFailedText), {}};
    }
    return {Outcome::done(backupDoneText), target};
}

} // namespace

QString fileName(const QString& folder, const QDateTime& when, bool automatic)
{
    return QDir(folder).filePath(u"cqdata"_s + text::stamp(when) + (automatic ? automaticSuffix : u".kmb"_s));
}

Outcome checkFolder(const QString& typed)
{
    const QString folder = typed.trimmed();
    if (folder.isEmpty())
        return Outcome::refused(chooseFolderText);
    // "/..", "/tmp/.." or a link to "/" are the root as well: the folder is compared once resolved.
    const QFileInfo info(folder);
    const QString resolved =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    if (QDir(resolved).isRoot())
        return Outcome::refused(rootFolderText);
    return Outcome::done();
}

Made backUp(const QString& folder, bool compress, const QDateTime& when, const Between& between,
            QString* detail)
{
    const Outcome checked = checkFolder(folder);
    if (!checked.ok)
        return {checked, {}};
    return writeBackup(fileName(folder.trimmed(), when), compress, between, detail);
}

void copyLiveDatabase(const QString& target, int pages, const Between& between)
{
    sqlite3* source = db::nativeHandle();
    if (!source)
        fail(u"数据库没有打开！"_s);
    removeWithCompanions(target);
    Connection destination;
    if (sqlite3_open_v2(pathBytes(target).constData(), &destination.handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(destination.error());
    // The file is a part file until it is complete: it needs no journal of its own.
    sqlite3_exec(destination.handle, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                 nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(destination.handle, "main", source, "main");
    if (!copy)
        fail(destination.error());
    int rc = SQLITE_OK;
    try {
        // Writes the program makes on its own connection between two steps go into the copy as well, so
        // the copy is the database as it stands when the last step ends.
        do {
            rc = sqlite3_backup_step(copy, pages);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(10);
            if ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && between)
                between();
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    } catch (...) {
        sqlite3_backup_finish(copy);
        throw;
    }
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        fail(destination.error());
    // The live file is in WAL mode, which its first page says; a backup stands alone in rollback mode so
    // it opens anywhere, also from a read-only folder.
    if (sqlite3_exec(destination.handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(destination.error());
}

Outcome checkBackup(const QString& file, QString* detail)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(u"check.db"_s);
    try {
        if (!scratch.isValid())
            fail(u"无法建立临时文件"_s);
        unpack(file, copy, {});
    } catch (const db::Error& e) {
        if (detail)
            *detail = e.message();
        return Outcome::refused(restoreFailedText);
    }
    return checkUnpacked(copy, detail);
}

void removeLeftovers(const QString& databasePath)
{
    removeStaleParts(QFileInfo(databasePath).absolutePath(), restoreParts);
}

QString safetyCopyName(const QString& databasePath, const QDateTime& when)
{
    return QFileInfo(databasePath).dir().filePath(u"cqdata"_s + text::stamp(when) + u".before-restore"_s);
}

Outcome restore(const QString& file, const QDateTime& when, const Between& between, QString* detail)
{
    if (file.trimmed().isEmpty())
        return Outcome::refused(chooseFileText);
    const QString database = db::connection().databaseName();
    if (!db::isOpen() || database.isEmpty()) {
        if (detail)
            *detail = u"数据库没有打开！"_s;
        return Outcome::refused(restoreFailedText);
    }
    try {
        if (const Outcome others = counters::refuseWhileOthersLoggedIn(); !others.ok)
            return others;
    } catch (const db::Error& e) {
        if (detail)
            *detail = e.message();
        return Outcome::refused(restoreFailedText);
    }
    const QString folder = QFileInfo(database).absolutePath();
    removeStaleParts(folder, restoreParts);
    const QString part = database + u".restore"_s + partSuffix;
    const QString safety = safetyCopyName(database, when);
    auto refuse = [&](const QString& why) {
        removeWithCompanions(part);
        if (detail)
            *detail = why;
        return Outcome::refused(restoreFailedText);
    };
    try {
        unpack(file.trimmed(), part, between);
    } catch (const db::Error& e) {
        return refuse(e.message());
    }
    const Outcome checked = checkUnpacked(part, detail);
    if (!checked.ok) {
        removeWithCompanions(part);
        return checked;
    }
    try {
        copyLiveDatabase(safety + partSuffix, pagesPerStep, between);
        publish(safety + partSuffix, safety);
        flushToDisk(part);
    } catch (const db::Error& e) {
        removeWithCompanions(safety + partSuffix);
        return refuse(e.message());
    }

    // Whatever goes wrong from here on, the program goes on with its own database, whole and open.
    auto reopenAndRefuse = [&](const QString& why) {
        QString reopenError;
        if (!db::isOpen() && !db::open(database, &reopenError))
            return refuse(why + u"\n"_s + reopenError);
        return refuse(why);
    };
    QString closeError;
    if (!db::close(&closeError))
        return refuse(closeError);
    // A clean close folds the log into the database and removes it. A log still there holds commits that
    // only it has: it stays, and so does the database it belongs to.
    const QString log = database + u"-wal"_s;
    if (QFileInfo(log).size() > 0)
        return reopenAndRefuse(stillInUseText);
    QFile::remove(log);
    QFile::remove(database + u"-shm"_s);
    if (std::rename(pathBytes(part).constData(), pathBytes(database).constData()) != 0)
        return reopenAndRefuse(u"无法替换数据库文件："_s + database);
    try {
        flushFolder(folder);
    } catch (const db::Error&) {
        // The new database is in place; only its entry may still be in the cache, and the program ends
        // now either way.
    }
    return Outcome::done(restoreDoneText);
}

Automatic automaticBackup(const QString& folder, const QDateTime& now, int keep, const Between& between,
                          QString* detail)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return Automatic::NotDue;
    const QDir dir(trimmed);
    const QString today = u"cqdata"_s + now.toString(u"yyMMdd"_s) + u"??????"_s + automaticSuffix;
    if (!dir.entryList({today}, QDir::Files).isEmpty())
        return Automatic::NotDue;

    const Outcome checked = checkFolder(trimmed);
    if (!checked.ok) {
        if (detail)
            *detail = checked.message;
        return Automatic::Failed;
    }
    const Made made = writeBackup(fileName(trimmed, now, true), true, between, detail);
    if (!made.outcome.ok)
        return Automatic::Failed;

    // The stamp leads with the year, so the names sort by age; manual backups are never pruned.
    QStringList automatic =
        dir.entryList({u"cqdata????????????"_s + automaticSuffix}, QDir::Files, QDir::Name);
    std::sort(automatic.begin(), automatic.end(), std::greater<>());
    for (qsizetype i = keep; i < automatic.size(); ++i)
        QFile::remove(dir.filePath(automatic.at(i)));
    return Automatic::Made;
}

} // namespace backup
