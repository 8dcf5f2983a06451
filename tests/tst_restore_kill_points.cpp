#include "admin/backup.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString marker = u"备份里的供应商"_s;
constexpr int shopSales = 20000;
constexpr int postedWhileListed = 16;

struct ChildRun
{
    bool killed = false;
    QHash<QString, QString> said;
};

// Runs the restore in a child with the kill-point library loaded; step (when not 0) is killed or failed.
// flushLog, when given, receives the path of everything the restore flushes to the disk.
ChildRun runChild(const QString& database, const QString& backupFile, const QByteArray& how, long step,
                  const QString& flushLog = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"LD_PRELOAD"_s, QString::fromUtf8(CQ_KILL_POINTS));
    if (!flushLog.isEmpty())
        environment.insert(u"CQ_FSYNC_LOG"_s, flushLog);
    if (step > 0)
        environment.insert(QString::fromLatin1(how), QString::number(step));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QString::fromUtf8(CQ_RESTORE_CHILD), {database, backupFile});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        const qsizetype space = line.indexOf(u' ');
        if (space > 0)
            run.said.insert(line.left(space), line.mid(space + 1));
    }
    return run;
}

qlonglong salesIn(const QString& file)
{
    qlonglong sales = -1;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"safety"_s);
        copy.setDatabaseName(file);
        copy.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (copy.open()) {
            QSqlQuery query(copy);
            if (query.exec(u"select count(*) from t_sale"_s) && query.next())
                sales = query.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(u"safety"_s);
    return sales;
}

} // namespace

class RestoreKillPointsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A restore runs while a long list is open and sales posted since the list opened sit in the log. Killed
    // before any one of its file-system steps, or with that step failing, it loses nothing: the next start
    // finds either the old database with every sale, or the backup with a safety copy holding every sale;
    // a restore that fails leaves the program on its old database, open and whole.
    void restoreWithAListOpenLosesNothing_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("killed at each step") << QByteArray("CQ_KILL_AT");
        QTest::newRow("each step failing") << QByteArray("CQ_FAIL_AT");
    }
    void restoreWithAListOpenLosesNothing()
    {
        QFETCH(QByteArray, how);
        QTemporaryDir root;
        const QString shop = root.filePath(u"shop.db"_s);
        QString error;
        QVERIFY2(db::open(shop, &error), qPrintable(error));
        {
            db::Transaction filling;
            for (int i = 0; i < shopSales; ++i)
                db::exec(u"insert into t_sale (fnumber, fdate, fworker) values (?, '2026-12-01', '管理员')"_s,
                         {u"S%1"_s.arg(i, 5, 10, QLatin1Char('0'))});
            filling.commit();
        }
        QVERIFY(db::close());
        QVERIFY2(db::open(root.filePath(u"other/data/cqdata.db"_s), &error), qPrintable(error));
        db::exec(u"insert into t_supper (fname) values (?)"_s, {marker});
        QDir().mkpath(root.filePath(u"backups"_s));
        const backup::Made made =
            backup::backUp(root.filePath(u"backups"_s), true, QDateTime::currentDateTime());
        QVERIFY(made.outcome.ok);
        QVERIFY(db::close());

        long steps = 0;
        for (long step = 0; step == 0 || step <= steps; ++step) {
            const QString folder = root.filePath(u"run%1/data"_s.arg(step));
            const QString database = folder + u"/cqdata.db"_s;
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(shop, database));
            const QString flushLog = root.filePath(u"flushed.txt"_s);
            const ChildRun run = runChild(database, made.path, how, step, step == 0 ? flushLog : QString());
            const QString where = u"step %1: %2"_s.arg(step).arg(run.said.value(u"DETAIL"_s));
            if (step == 0) {
                // The whole restore, untouched, counts the steps the others kill or fail, and flushes the
                // folder whose entries its renames changed.
                QCOMPARE(run.said.value(u"RESTORE"_s), u"1"_s);
                steps = run.said.value(u"STEPS"_s).toLong();
                QVERIFY2(steps > 5, qPrintable(where));
                QFile flushed(flushLog);
                QVERIFY(flushed.open(QIODevice::ReadOnly));
                const QStringList paths = QString::fromUtf8(flushed.readAll()).split(u'\n');
                QVERIFY2(paths.contains(QFileInfo(folder).canonicalFilePath()),
                         qPrintable(paths.join(u", "_s)));
            } else if (how == "CQ_KILL_AT") {
                QVERIFY2(run.killed, qPrintable(where));
            } else if (run.said.value(u"RESTORE"_s) == u"0"_s) {
                QVERIFY2(run.said.value(u"OPEN"_s) == u"1"_s, qPrintable(where));
                QVERIFY2(run.said.value(u"SALES"_s).toInt() == shopSales + postedWhileListed,
                         qPrintable(where));
            }

            // The next start.
            backup::removeLeftovers(database);
            QVERIFY2(db::open(database, &error), qPrintable(where + u" / "_s + error));
            const bool restored =
                db::scalar(u"select count(*) from t_supper where fname = ?"_s, {marker}).toInt() == 1;
            const QStringList safety = QDir(folder).entryList({u"*.before-restore"_s}, QDir::Files);
            if (restored) {
                QVERIFY2(safety.size() == 1, qPrintable(where));
                QVERIFY2(salesIn(QDir(folder).filePath(safety.constFirst())) == shopSales + postedWhileListed,
                         qPrintable(where));
            } else {
                QVERIFY2(db::scalar(u"select count(*) from t_sale"_s).toInt() ==
                             shopSales + postedWhileListed,
                         qPrintable(where));
            }
            QVERIFY2(QDir(folder).entryList({u"*.part*"_s}, QDir::Files).isEmpty(), qPrintable(where));
            QVERIFY(db::close());
        }
    }
};

QTEST_GUILESS_MAIN(RestoreKillPointsTest)
#include "tst_restore_kill_points.moc"
