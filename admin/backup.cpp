#include "admin/backup.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/text_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// The tables every store database has had since its first version; a file without them is another
// program's.
const QStringList storeTables{u"t_com"_s,     u"t_user"_s,      u"t_itemtype"_s,  u"t_itemguize"_s,
                              u"t_item"_s,    u"t_itemtejia"_s, u"t_viptype"_s,   u"t_vip"_s,
                              u"t_supper"_s,  u"t_sale"_s,      u"t_saleentry"_s, u"t_sale_she"_s,
                              u"t_gift"_s,    u"t_giftentry"_s, u"t_in"_s,        u"t_biandong"_s,
                              u"t_shouzhi"_s, u"t_vipamt"_s,    u"t_shopcount"_s};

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

void flushFolder(const QString& folder)
{
    QFile dir(folder);
    // A folder cannot be opened through QFile on every system; its entry is then flushed with the file.
    if (dir.open(QIODevice::ReadOnly))
        ::fsync(dir.handle());
}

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

// Copies a backup into a file of its own, unpacking a compressed one (gzip reads a plain file as it is).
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
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    int got = 0;
    bool written = true;
    while (written && (got = gzread(in, buffer.data(), static_cast<unsigned>(chunkSize))) > 0) {
        written = out.write(buffer.constData(), got) == got;
        if (written && between)
            between();
    }
    int code = Z_OK;
    const QString zlibError = got < 0 ? QString::fromUtf8(gzerror(in, &code)) : QString();
    // Closing reports a compressed file whose checksum does not match its content.
    const bool closed = gzclose(in) == Z_OK;
    out.close();
    if (got < 0)
        fail(u"备份文件已损坏："_s + zlibError);
    if (!closed)
        fail(u"备份文件已损坏"_s);
    if (!written || out.error() != QFileDevice::NoError)
        fail(u"无法写入文件："_s + to);
}

// The checks a database file must pass before it may become the store's database.
Outcome checkUnpacked(const QString& path, QString* detail)
{
    auto refuse = [detail](const QString& why) {
        if (detail)
            *detail = why;
        return Outcome::refused(restoreFailedText);
    };
    Connection connection;
    if (sqlite3_open_v2(pathBytes(path).constData(), &connection.handle, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return refuse(connection.error());
    // The index checks look rows up all over the file: a cache that holds a good part of it makes them
    // several times faster.
    sqlite3_exec(connection.handle, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    QStringList problems;
    if (sqlite3_prepare_v2(connection.handle, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return refuse(connection.error());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return refuse(connection.error());
    if (problems != QStringList{u"ok"_s})
        return refuse(problems.join(u"\n"_s));

    if (sqlite3_prepare_v2(connection.handle, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK)
        return refuse(connection.error());
    const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    if (version < 1 || version > db::schemaVersion())
        return refuse(u"数据库版本不符：%1"_s.arg(version));

    if (sqlite3_prepare_v2(connection.handle,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                           &statement, nullptr) != SQLITE_OK)
        return refuse(connection.error());
    QStringList missing;
    for (const QString& table : storeTables) {
        const QByteArray name = table.toUtf8();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_ROW || sqlite3_column_int(statement, 0) != 1)
            missing << table;
    }
    sqlite3_finalize(statement);
    if (!missing.isEmpty())
        return refuse(u"不是本系统的数据库，缺少："_s + missing.join(u", "_s));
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

    db::close();
    // A clean close leaves no log beside the database; one that stayed would be read into the new file.
    QFile::remove(database + u"-wal"_s);
    QFile::remove(database + u"-shm"_s);
    if (std::rename(pathBytes(part).constData(), pathBytes(database).constData()) != 0) {
        QString reopenError;
        db::open(database, &reopenError);
        return refuse(u"无法替换数据库文件："_s + database);
    }
    flushFolder(QFileInfo(database).absolutePath());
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
