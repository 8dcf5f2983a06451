#include "db/schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every way out ends the real program: the executable runs in a child process over its own folder,
// driven through $CQ_TEST_STEPS, and the test waits for the process to end.
class ExitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutEndsTheProcess_data()
    {
        QTest::addColumn<QString>("steps");
        const QString login = u"login:管理员:"_s + db::initialAdminPassword();
        const QString handover = login + u";click:menu_更换操作员(&L)"_s;
        QTest::newRow("login window 退出") << u"click:bsSkinXFormButton2"_s;
        QTest::newRow("login window frame") << u"close:TForm1"_s;
        QTest::newRow("main window frame") << login + u";close:TForm2"_s;
        QTest::newRow("main window 退出系统") << login + u";click:bsSkinSpeedButton1"_s;
        QTest::newRow("menu 退出系统") << login + u";click:menu_退出系统(&X)"_s;
        QTest::newRow("tray 退出系统") << login + u";click:TrayExit"_s;
        QTest::newRow("退出 after handover") << handover + u";click:bsSkinXFormButton2"_s;
        QTest::newRow("frame after handover") << handover + u";close:TForm1"_s;
    }

    void everyWayOutEndsTheProcess()
    {
        QFETCH(QString, steps);
        const QString built = qEnvironmentVariable("CQ_PROGRAM");
        QVERIFY2(QFile::exists(built), "CQ_PROGRAM names the built program");
        // The program keeps its data beside itself, so it runs from a copy in a folder of its own.
        QTemporaryDir folder;
        const QString program = folder.filePath(u"cqstore"_s);
        QVERIFY(QFile::copy(built, program));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"CQ_TEST_STEPS"_s, steps);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        const bool ended = process.waitForFinished(10000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "the program is still running");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // The login steps really ran: the name file holds the operator.
        if (steps.startsWith(u"login"_s)) {
            QFile names(folder.filePath(u"loginname.txt"_s));
            QVERIFY(names.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(names.readAll()), u"管理员"_s);
        }
    }
};

QTEST_MAIN(ExitTest)
#include "tst_exit.moc"
