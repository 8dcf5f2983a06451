#include "admin/backup.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Ended
{
    bool finished = false;
    int exitCode = -1;
    QStringList boxes;
    QString output;
};

// Runs the real program from its own copy in folder, with the operator played by the driver, and waits
// for the process to end by itself.
Ended runProgram(const QString& folder, const QStringList& steps, int waitMs = 120000)
{
    const QString program = QDir(folder).filePath(u"cqstore"_s);
    QFile::remove(program);
    if (!QFile::copy(QString::fromUtf8(CQ_PROGRAM), program))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"LD_PRELOAD"_s, QString::fromUtf8(CQ_DRIVER));
    environment.insert(u"CQ_DRIVER_STEPS"_s, steps.join(u"\n"_s));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program);
    Ended ended;
    ended.finished = process.waitForFinished(waitMs);
    if (!ended.finished) {
        process.kill();
        process.waitForFinished();
    }
    ended.output = QString::fromUtf8(process.readAll());
    ended.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QString& line : ended.output.split(u'\n'))
        if (line.startsWith(u"BOX: "_s))
            ended.boxes << line.mid(5);
    return ended;
}

QStringList logIn()
{
    return {u"set UserName 管理员"_s, u"set Password "_s + db::initialAdminPassword(),
            u"click bsSkinXFormButton1"_s};
}

QString databaseOf(const QString& folder)
{
    return QDir(folder).filePath(u"data/cqdata.db"_s);
}

} // namespace

class ProgramExitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every way out ends the process within moments, also while the login window waits after "更换操作员".
    void everyWayOutEndsTheProcess_data()
    {
        QTest::addColumn<QStringList>("steps");
        const QStringList handover = logIn() + QStringList{u"trigger menu_更换操作员(&L)"_s};
        QTest::newRow("login window 退出") << QStringList{u"click bsSkinXFormButton2"_s};
        QTest::newRow("login window frame") << QStringList{u"close TForm1"_s};
        QTest::newRow("main window frame") << logIn() + QStringList{u"close TForm2"_s};
        QTest::newRow("main window 退出系统")
            << logIn() + QStringList{u"click bsSkinSpeedButton1"_s, u"answer"_s};
        QTest::newRow("menu 退出系统") << logIn() + QStringList{u"trigger menu_退出系统(&X)"_s, u"answer"_s};
        QTest::newRow("tray 退出系统") << logIn() + QStringList{u"trigger TrayExit"_s, u"answer"_s};
        QTest::newRow("退出 after handover") << handover + QStringList{u"click bsSkinXFormButton2"_s};
        QTest::newRow("frame after handover") << handover + QStringList{u"close TForm1"_s};
    }
    void everyWayOutEndsTheProcess()
    {
        QFETCH(QStringList, steps);
        QTemporaryDir folder;
        const Ended ended = runProgram(folder.path(), steps, 10000);
        QVERIFY2(ended.finished, qPrintable(ended.output));
        QCOMPARE(ended.exitCode, 0);
        // Every step was played: the process ended because of the last one, not on its own.
        QCOMPARE(ended.output.count(u"STEP: "_s), steps.size());
    }

    void savingTheSettingsEndsTheProgram()
    {
        QTemporaryDir folder;
        const Ended ended = runProgram(
            folder.path(), logIn() + QStringList{u"click bsSkinButton18"_s, u"set fname 河边小店"_s,
                                                 u"click SpeedButton92"_s, u"answer"_s});
        QVERIFY2(ended.finished, qPrintable(ended.output));
        QCOMPARE(ended.exitCode, 0);
        QCOMPARE(ended.boxes,
                 QStringList{u"恭喜您，修改系统设置成功，请重新登陆软件后生效，现在系统将关闭！"_s});
        QString error;
        QVERIFY2(db::open(databaseOf(folder.path()), &error), qPrintable(error));
        QCOMPARE(db::scalar(u"SELECT fname FROM t_com"_s).toString(), u"河边小店"_s);
        db::close();
    }

    void restoringEndsTheProgramOnTheRestoredDatabase()
    {
        QTemporaryDir folder;
        QString error;
        QVERIFY2(db::open(databaseOf(folder.path()), &error), qPrintable(error));
        db::exec(u"INSERT INTO t_supper (fname) VALUES ('备份里的供应商')"_s);
        QDir(folder.path()).mkdir(u"bak"_s);
        const backup::Made made =
            backup::backUp(folder.filePath(u"bak"_s), true, QDateTime::currentDateTime());
        QVERIFY(made.outcome.ok);
        db::exec(u"DELETE FROM t_supper"_s);
        db::close();

        const Ended ended = runProgram(
            folder.path(), logIn() + QStringList{u"click bsSkinButton24"_s, u"set RestoreFile "_s + made.path,
                                                 u"click StartRestore"_s, u"answer"_s});
        QVERIFY2(ended.finished, qPrintable(ended.output));
        QCOMPARE(ended.exitCode, 0);
        QCOMPARE(ended.boxes, QStringList{backup::restoreDoneText});
        QVERIFY(!QDir(folder.filePath(u"data"_s)).entryList({u"cqdata*.before-restore"_s}).isEmpty());
        QVERIFY(db::open(databaseOf(folder.path()), &error));
        QCOMPARE(db::scalar(u"SELECT fname FROM t_supper"_s).toString(), u"备份里的供应商"_s);
        db::close();
    }

    // A refused restore leaves the program running on its own database, until the operator leaves.
    void aRefusedRestoreKeepsTheProgramRunning()
    {
        QTemporaryDir folder;
        const QString text = folder.filePath(u"notes.kmb"_s);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a backup\n");
        file.close();
        const Ended ended = runProgram(
            folder.path(),
            logIn() + QStringList{u"click bsSkinButton24"_s, u"set RestoreFile "_s + text,
                                  u"click StartRestore"_s, u"answer"_s, u"click CloseRestore"_s,
                                  u"click bsSkinButton19"_s, u"click bsSkinSpeedButton1"_s, u"answer"_s});
        QVERIFY2(ended.finished, qPrintable(ended.output));
        QCOMPARE(ended.exitCode, 0);
        QCOMPARE(ended.boxes, (QStringList{backup::restoreFailedText, u"您确定要退出系统吗?"_s}));
        QVERIFY(QDir(folder.filePath(u"data"_s)).entryList({u"*.before-restore"_s}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProgramExitTest)
#include "tst_program_exit.moc"
