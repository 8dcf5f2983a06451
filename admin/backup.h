#pragma once

#include "db/outcome.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Backups of the store database and restoring one. A backup is a consistent copy of the live database
// taken with SQLite's online backup, in steps, so the counter can post a sale between two steps; ticked
// "compress", it is written through gzip. Restore reads both kinds.
namespace backup {

inline const QString chooseFolderText = QStringLiteral("请先选择备份路径！");
inline const QString rootFolderText = QStringLiteral("为了安全，请不要备份在磁盘根目录下！");
inline const QString backupDoneText = QStringLiteral("备份成功，请妥善保管您的备份数据！");
inline const QString backupFailedText =
    QStringLiteral("系统出现异常，备份失败，请联系软件供应商解决此问题！");
inline const QString chooseFileText = QStringLiteral("请先选择要恢复的备份文件！");
inline const QString restoreDoneText = QStringLiteral("恢复成功，系统将马上关闭，请您重新打开软件！");
inline const QString restoreFailedText =
    QStringLiteral("系统出现异常，恢复失败，请联系软件供应商解决此问题！");
// Why a restore was refused, the detail line under restoreFailedText.
inline const QString notDatabaseText = QStringLiteral("所选文件不是本系统的备份文件或数据库文件");
inline const QString damagedText = QStringLiteral("备份文件已损坏");
inline const QString noSpaceText = QStringLiteral("磁盘空间不足");
inline const QString stillInUseText = QStringLiteral("数据库的日志还没有写回数据库文件");
inline const QString automaticFailedText =
    QStringLiteral("系统今天的自动备份没有成功，请检查默认备份路径，或者马上手工备份数据！");

// Runs between two steps of a long copy: the window lets its events through, a benchmark posts a sale.
using Between = std::function<void()>;

// folder + "/cqdata" + yymmddhhmmss + ".kmb"; automatic backups end in "-auto.kmb".
QString fileName(const QString& folder, const QDateTime& when, bool automatic = false);

// The checks "开始备份" makes on the folder as typed: empty, or the root of the file system.
Outcome checkFolder(const QString& typed);

struct Made
{
    Outcome outcome;
    QString path; // the backup written, when it went through
};

// Backs the open database up into the folder (checked first). The copy goes into a part file that is
// renamed over the final name at the end, so a backup of the same second replaces the earlier one and a
// failed backup leaves no half file behind. On failure the message is backupFailedText and *detail (when
// given) says why.
Made backUp(const QString& folder, bool compress, const QDateTime& when, const Between& between = {},
            QString* detail = nullptr);

// Pages copied in one step of the online backup: 4 MB at the usual page size, a few milliseconds of
// copying, so a sale waits at most that long.
inline constexpr int pagesPerStep = 1024;

// Copies the open database into a file with the online backup, pages pages at a time. Throws db::Error
// carrying the reason.
void copyLiveDatabase(const QString& target, int pages = pagesPerStep, const Between& between = {});

// Whether a file holds a store database this program can open: it is one (plain or gzip, within the size
// its header declares), passes integrity_check and the store's schema check. On refusal the message is
// restoreFailedText and *detail says why.
Outcome checkBackup(const QString& file, QString* detail = nullptr);

// Replaces the open database with the backup: checks it (into a part file beside the database), keeps the
// current database as data/cqdata<stamp>.before-restore, closes the connection and renames the part file
// over the database. The connection stays closed after success: the program must end. On failure the
// database is as it was and the connection open; *detail says why in the system's words (not a
// database, damaged, too new, missing tables, no space, ...).
Outcome restore(const QString& file, const QDateTime& when, const Between& between = {},
                QString* detail = nullptr);

// Removes the part files a restore killed on the way left beside the database; start-up calls it before
// it opens the database.
void removeLeftovers(const QString& databasePath);

// The safety copy a restore leaves beside the database.
QString safetyCopyName(const QString& databasePath, const QDateTime& when);

// One automatic backup a day into the default folder, taken at the first login of the day; the newest
// keep automatic backups stay.
enum class Automatic
{
    NotDue, // no default folder, or today's is there already
    Made,
    Failed,
};
Automatic automaticBackup(const QString& folder, const QDateTime& now, int keep = 30,
                          const Between& between = {}, QString* detail = nullptr);

} // namespace backup
