/*
 * Drives the shop program's start, login, lock, password change and exit through its real windows,
 * using Qt Test. Most tests build a Program, sometimes seeding files in its folder through a
 * callback that runs before the windows open. They then press keys and buttons, read tables with
 * db::scalar, and check the message boxes that Program::log() recorded. The helpers at the top
 * write seed files, read back files and stored passwords, make a low-cost libsodium hash, and type
 * into whichever widget holds focus. Each slot ending in _data supplies rows to the slot of the
 * same name, which Qt Test runs once per row.
 */
#include "app/lock_dialog.h"
#include "app/login.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/password_dialog.h"
#include "app/window_set.h"
#include "db/location.h"
#include "db/query.h"
#include "db/schema.h"
#include "session/operator_session.h"
#include "support/program.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {
// Missing parent folders are created first, so a seed such as data/<settings file> can be planted
// before the program has made data itself. A failed open makes QVERIFY record the failure and
// return from this helper only, not from the calling test.
void plant(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty string when the file cannot be opened, so a missing file compares equal to an
// expected empty text.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reads the fpsd column for one operator number exactly as stored, so tests can tell a plain text
// from a hash and see whether a login rewrote it.
QString storedPassword(const QString& operatorId)
{
    return db::scalar(u"select fpsd from t_user where fid=?"_s, {operatorId}).toString();
}

// A hash at the lowest cost the library allows, as an older setting of this program could have made.
QString cheapHash(const QByteArray& password)
{
    // crypto_pwhash_str writes a NUL-terminated string that fits in crypto_pwhash_STRBYTES bytes,
    // and sodium_init must succeed before any hashing. Either failure gives an empty string
    // instead of a hash.
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str(hash, password.constData(), password.size(),
                                               crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        return {};
    // The encoded hash string is ASCII, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(hash);
}

// Types the text into whatever has the focus, as a keyboard does, and presses Enter.
void typeAndEnter(QWidget* window, const QString& text)
{
    // Activating the window first makes focusWidget() name the widget focused inside it, the one
    // real keystrokes would reach. The test fails here if nothing has focus.
    QApplication::setActiveWindow(window);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClicks(focused, text);
    QTest::keyClick(focused, Qt::Key_Return);
}
} // namespace

class LoginTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesDatabaseAndSecondReusesIt()
    {
        Program program;
        // Only the embedded engine keeps its data in cqdata.db, so the file check is skipped when
        // the run targets a server.
        if (!ServerDatabase::wanted())
            QVERIFY(QFile::exists(program.folder() + u"/data/cqdata.db"_s));
        // A single shop row in t_com shows the schema was filled on the first start.
        QCOMPARE(db::scalar(u"select count(*) from t_com"_s).toInt(), 1);
        QVERIFY(QFile::exists(program.folder() + u"/loginname.txt"_s));
        QVERIFY(program.log().boxes.isEmpty());
        auto* names = child<QComboBox>(program.login(), u"UserName"_s);
        QCOMPARE(names->count(), 1);
        // The built-in administrator is the only operator until the test inserts one.
        QCOMPARE(names->itemText(0), u"管理员"_s);
        QVERIFY(child<QLabel>(program.login(), u"ShopLabel"_s)->text().startsWith(u"店铺名称："_s));
        // The label shows the initial administrator password while it is still in use;
        // passwordChange checks that the label is hidden once the password changes.
        QCOMPARE(child<QLabel>(program.login(), u"InitialPasswordLabel"_s)->text(),
                 u"管理员初始密码："_s + db::initialAdminPassword());
        screenshot(program.login(), u"login"_s);

        // A second start on the same folder keeps what the first wrote.
        db::exec(u"insert into t_user(fid,fname,fpsd) values('001','收银员','1')"_s);
        // The blanks are stored on purpose: '  小店  ' must reach the label trimmed, as 店铺名称：小店.
        db::exec(u"update t_com set fname='  小店  ' where fid=1"_s);
        // The restart reuses the same folder, so the second start must open the existing database
        // rather than create a new one. Otherwise the row and the name inserted above would
        // vanish.
        program.restart();
        auto* list = child<QComboBox>(program.login(), u"UserName"_s);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), u"管理员"_s); // operator number order: "000" first
        QCOMPARE(list->itemText(1), u"收银员"_s);
        QCOMPARE(child<QLabel>(program.login(), u"ShopLabel"_s)->text(), u"店铺名称：小店"_s);
    }

    // The login window shows before the main window and its pages are built; they follow once it is
    // on the screen, and the login opens them.
    void theLoginWindowShowsBeforeTheMainWindowIsBuilt()
    {
        // Counts MainWindow instances among top-level widgets, whether shown or hidden, so it
        // tells whether the main window has been built at all.
        const auto mainWindows = [] {
            int count = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                count += qobject_cast<MainWindow*>(window) != nullptr;
            return count;
        };
        QTemporaryDir dir;
        MessageLog log;
        // Right after startProgram returns, no MainWindow may exist yet. The unique_ptr destroys
        // the window set when the test ends.
        const std::unique_ptr<WindowSet> windows(startProgram(dir.path()));
        QCOMPARE(mainWindows(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(windows->login()));
        // QTRY_COMPARE keeps processing events until its timeout, waiting for the main window to
        // be built once the login is on screen.
        QTRY_COMPARE(mainWindows(), 1);
        QVERIFY(windows->logIn(u"管理员"_s, db::initialAdminPassword()));
        QVERIFY(windows->mainWindow()->isVisible());
        // Logging in shows the one main window already built instead of making a second.
        QCOMPARE(mainWindows(), 1);
    }

    void nameFileWithBlanksGivesTheBareName()
    {
        // The seed has two leading blanks, one trailing blank and a CRLF. All of them are dropped,
        // leaving 收银员 selected.
        Program program([](const QString& folder) { plant(folder + u"/loginname.txt"_s, "  收银员 \r\n"); });
        QCOMPARE(child<QComboBox>(program.login(), u"UserName"_s)->currentText(), u"收银员"_s);
    }

    void nameFileErrorsAreReportedInTheSystemsWords()
    {
        // A folder where the name file belongs can be neither read nor written.
        Program program([](const QString& folder) { QDir(folder).mkpath(u"loginname.txt"_s); });
        // A folder named loginname.txt makes the file unopenable both for reading at start and for
        // writing at login. %1 is filled with 读取 (read) for the first error and 写入 (write) for the
        // second, and the path uses the platform's separators.
        const QString expected = messages::failureText + u"\n错误信息：无法%1文件："_s +
                                 QDir::toNativeSeparators(program.folder() + u"/loginname.txt"_s);
        QCOMPARE(program.log().boxes.size(), 1);
        QCOMPARE(program.log().boxes.first().kind, messages::Kind::Error);
        QCOMPARE(program.log().last(), expected.arg(u"读取"_s));
        program.log().clear();
        // The write error appears during login but does not stop it, as the visible main window
        // below shows.
        program.logInAsAdmin();
        QCOMPARE(program.log().texts(), QStringList{expected.arg(u"写入"_s)});
        QVERIFY(program.mainWindow()->isVisible());
    }

    // The cashier starts typing where something is missing: the password when the name is remembered.
    void focusStartsInTheFirstEmptyField_data()
    {
        // nameFile is the seed for loginname.txt, and focused is the objectName of the widget that
        // must hold focus after start.
        QTest::addColumn<QByteArray>("nameFile");
        QTest::addColumn<QString>("focused");
        QTest::newRow("name remembered") << QByteArray("收银员") << u"Password"_s;
        // A name file holding only blanks and a line end counts as no name, so focus goes to the
        // name box.
        QTest::newRow("no name yet") << QByteArray("  \r\n") << u"UserName"_s;
    }
    void focusStartsInTheFirstEmptyField()
    {
        QFETCH(QByteArray, nameFile);
        QFETCH(QString, focused);
        Program program([&](const QString& folder) { plant(folder + u"/loginname.txt"_s, nameFile); });
        QVERIFY(program.login()->isVisible());
        QVERIFY(program.login()->focusWidget());
        QCOMPARE(program.login()->focusWidget()->objectName(), focused);
    }

    void connectionSettingsThatCannotBeUsedAreToldAndTheLoginStillOpens_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("ownerOnly");
        // told is the ending the single error box must have. An empty told accepts any text.
        QTest::addColumn<QString>("told");
        // No server listens in a socket folder that does not exist, so the connection fails. Its
        // wording is not pinned; only the single error box is checked.
        QTest::newRow("no such server")
            << QByteArray("url=postgresql://cq@/shop?host=/nonexistent-socket-folder\n") << true << QString();
        QTest::newRow("readable by others")
            << QByteArray("url=postgresql://cq@localhost/shop\n") << false << db::openSettingsText;
        // Comment lines before the url are accepted. The mysql address is then refused, quoting
        // its own text.
        QTest::newRow("not a server address") << QByteArray("# another engine\nurl=mysql://shop\n") << true
                                              << db::badUrlText.arg(u"mysql://shop"_s);
    }
    void connectionSettingsThatCannotBeUsedAreToldAndTheLoginStillOpens()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, ownerOnly);
        QFETCH(QString, told);
        QString path;
        Program program([&](const QString& folder) {
            path = folder + u"/data/"_s + db::settingsFileName;
            plant(path, settings);
            // Owner-only permissions are the accepted case; adding ReadOther brings the
            // openSettingsText refusal.
            QFile::setPermissions(path, ownerOnly ? QFile::ReadOwner | QFile::WriteOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        });
        QCOMPARE(program.log().boxes.size(), 1);
        QCOMPARE(program.log().boxes.first().kind, messages::Kind::Error);
        // Texts containing %1 name the settings file, which is filled in here in native form.
        if (told.contains(u"%1"_s))
            told = told.arg(QDir::toNativeSeparators(path));
        if (!told.isEmpty())
            QVERIFY2(program.log().boxes.first().text.endsWith(told), qPrintable(program.log().boxes.first().text));
        QVERIFY(program.login()->isVisible());
        // No operator names load, because no database could be opened.
        QCOMPARE(child<QComboBox>(program.login(), u"UserName"_s)->count(), 0);
        // Nothing fell back to a file of its own.
        QVERIFY(!QFile::exists(program.folder() + u"/data/cqdata.db"_s));
    }

    // The counter number: the command line wins over the settings file, 1 without either, and a number
    // that is no counter is refused by name rather than taken as 0 or cut short.
    void counterNumber_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("counter");
        // error is the exact text db::locate must report, empty when it succeeds.
        QTest::addColumn<QString>("error");
        QTest::newRow("neither") << QStringList() << QByteArray() << 1 << QString();
        QTest::newRow("file") << QStringList() << QByteArray("counter=3\n") << 3 << QString();
        // Blanks around '=' in the file are accepted, and the command line's 4 beats the file's 3.
        QTest::newRow("argument wins")
            << QStringList{u"--counter"_s, u"4"_s} << QByteArray("counter = 3\n") << 4 << QString();
        // The joined form '--counter=12' is read as well as the separate '--counter 4'.
        QTest::newRow("argument with =") << QStringList{u"--counter=12"_s} << QByteArray() << 12 << QString();
        // Naming a server on the command line does not stop the counter being read from the
        // settings file.
        QTest::newRow("file beside a server argument")
            << QStringList{u"--database"_s, u"postgresql://cq@/shop"_s} << QByteArray("counter=2\n") << 2
            << QString();
        // For refused rows the counter column is never compared, because counter is checked only
        // when no error is expected.
        QTest::newRow("not a number")
            << QStringList() << QByteArray("counter=二\n") << 1 << db::badCounterText.arg(u"二"_s);
        // Zero and 2.5 are refused and quoted as typed, rather than taken as 0 or cut down to 2.
        QTest::newRow("zero") << QStringList{u"--counter"_s, u"0"_s} << QByteArray() << 1
                              << db::badCounterText.arg(u"0"_s);
        QTest::newRow("fraction") << QStringList{u"--counter=2.5"_s} << QByteArray() << 1
                                  << db::badCounterText.arg(u"2.5"_s);
    }
    void counterNumber()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(int, counter);
        QFETCH(QString, error);
        QTemporaryDir folder;
        if (!settings.isEmpty()) {
            const QString path = folder.filePath(u"data/"_s + db::settingsFileName);
            plant(path, settings);
            // Owner-only, because settings readable by others are refused (see the "readable by
            // others" row above).
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        db::Location location;
        QString told;
        // locate reports success through its return value and any refusal through told. Both must
        // agree with the row: it succeeds exactly when the row expects no error.
        QCOMPARE(db::locate(folder.path(), QStringList{u"cqstore"_s} + arguments, &location, &told),
                 error.isEmpty());
        QCOMPARE(told, error);
        if (error.isEmpty())
            QCOMPARE(location.counter, counter);
    }

    void statusBarShowsTheCounter()
    {
        Program program([](const QString& folder) {
            const QString path = folder + u"/data/"_s + db::settingsFileName;
            QDir().mkpath(folder + u"/data"_s);
            QFile file(path);
            // Appending, rather than truncating, adds the counter line without discarding anything
            // the file already holds.
            QVERIFY(file.open(QIODevice::Append));
            file.write("counter=7\n");
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        });
        program.logInAsAdmin();
        // The 7 from the file shows as 收银台：7 once someone is logged in.
        QCOMPARE(child<QLabel>(program.mainWindow(), u"StatusCounter"_s)->text(), u"收银台：7"_s);
    }

    void unreadableDatabaseShowsTheErrorAndTheLoginStillOpens_fileOnly()
    {
        if (ServerDatabase::wanted())
            QSKIP("a damaged database file exists only on the embedded engine");
        // 4096 bytes of 'x' are not a database, so opening fails at start.
        Program program(
            [](const QString& folder) { plant(folder + u"/data/cqdata.db"_s, QByteArray(4096, 'x')); });
        QCOMPARE(program.log().boxes.size(), 1);
        QCOMPARE(program.log().boxes.first().kind, messages::Kind::Error);
        QVERIFY(program.login()->isVisible());
        QCOMPARE(child<QComboBox>(program.login(), u"UserName"_s)->count(), 0);
        // The file that was there is not touched.
        QFile file(program.folder() + u"/data/cqdata.db"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The damaged file must survive byte for byte and not be replaced by a new database.
        QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
        // Logging in reports an error instead of crashing.
        program.log().clear();
        program.logIn(u"管理员"_s, db::initialAdminPassword());
        // The login attempt shows exactly one box and leaves the main window hidden.
        QCOMPARE(program.log().boxes.size(), 1);
        QVERIFY(!program.mainWindow()->isVisible());
    }

    void login_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // message is the only box text expected, empty when the login succeeds. userPanel is the
        // status bar text expected after success.
        QTest::addColumn<QString>("userPanel");
        const QString admin = db::initialAdminPassword();
        QTest::newRow("empty name") << QString() << admin << u"请选择或者输入正确的用户名！"_s << QString();
        QTest::newRow("wrong password")
            << u"管理员"_s << u"999"_s << u"密码输入错误，请重新输入！"_s << QString();
        QTest::newRow("unknown operator")
            << u"张三"_s << admin << u"密码输入错误，请重新输入！"_s << QString();
        // The name matches despite its blanks, yet the status bar keeps it as typed: 当前用户：  管理员.
        // Only loginname.txt gets the trimmed name.
        QTest::newRow("blanks around name")
            << u"  管理员 "_s << admin << QString() << u"当前用户：  管理员 "_s;
        QTest::newRow("blanks around password")
            << u"管理员"_s << u" "_s + admin + u" "_s << QString() << u"当前用户：管理员"_s;
        // The quoted text is matched as data and refused like any other wrong password.
        QTest::newRow("quote in password")
            << u"管理员"_s << u"' or '1'='1"_s << u"密码输入错误，请重新输入！"_s << QString();
        QTest::newRow("quote password stored")
            << u"O'Brien"_s << u"a'b"_s << QString() << u"当前用户：O'Brien"_s;
        QTest::newRow("password case matters")
            << u"O'Brien"_s << u"A'B"_s << u"密码输入错误，请重新输入！"_s << QString();
        // Name matching ignores case, so o'brien finds O'Brien, while the status bar shows the
        // name as typed.
        QTest::newRow("name case ignored") << u"o'brien"_s << u"a'b"_s << QString() << u"当前用户：o'brien"_s;
        // A password an earlier version kept with a trailing blank.
        QTest::newRow("stored with a blank") << u"早班"_s << u"x9"_s << QString() << u"当前用户：早班"_s;
        // The stored 'x9 ' opens to both 'x9' and 'x9 ', because the blank counts on neither side.
        QTest::newRow("stored with a blank, typed with it")
            << u"早班"_s << u"x9 "_s << QString() << u"当前用户：早班"_s;
    }

    void login()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, userPanel);
        Program program;
        // Binding the values with ? keeps their quotes literal. Operators 002 and 003 back the
        // quote rows and the blank rows.
        db::exec(u"insert into t_user(fid,fname,fpsd,fa1) values('002',?,?,1)"_s, {u"O'Brien"_s, u"a'b"_s});
        db::exec(u"insert into t_user(fid,fname,fpsd,fa1) values('003','早班','x9 ',1)"_s);
        program.logIn(name, password);
        if (!message.isEmpty()) {
            QCOMPARE(program.log().texts(), QStringList{message});
            QVERIFY(program.login()->isVisible());
            QVERIFY(!program.mainWindow()->isVisible());
            // After a refusal the password box is emptied. This is not checked in the empty-name
            // case.
            if (!name.isEmpty())
                QVERIFY(child<QLineEdit>(program.login(), u"Password"_s)->text().isEmpty());
            return;
        }
        QVERIFY(program.log().boxes.isEmpty());
        QVERIFY(program.mainWindow()->isVisible());
        QVERIFY(!program.login()->isVisible());
        QCOMPARE(child<QLabel>(program.mainWindow(), u"StatusUser"_s)->text(), userPanel);
        // loginname.txt holds the trimmed name, while the session below keeps the name as typed.
        QCOMPARE(readAll(program.folder() + u"/loginname.txt"_s), name.trimmed());
        QCOMPARE(OperatorSession::current().name, name);
        // A fresh login lands on the overview page with the first group button current.
        QCOMPARE(program.mainWindow()->currentPageKey(), u"overview"_s);
        QCOMPARE(program.mainWindow()->currentGroup(), u"SpeedButton1"_s);
        const QString greeting = child<QLabel>(program.mainWindow(), u"GreetingStrip"_s)->text();
        QVERIFY(greeting.startsWith(name.trimmed() + u"，您好，欢迎使用本系统，今天是"_s));
        QVERIFY(greeting.endsWith(u"，祝愿您生意兴隆！"_s));
        program.mainWindow()->resize(1280, 800);
        screenshot(program.mainWindow(), u"main"_s);
    }

    // Passwords are kept as salted slow hashes. A plain text an earlier version kept still opens, and its
    // first login stores it hashed; the login, the lock and their rules stay as they were.
    void passwordsAreKeptHashed_data()
    {
        QTest::addColumn<QString>("stored"); // t_user.fpsd before the login
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("upgraded"); // the login stores it again as today's hash
        // Made once for the data run and shared by every row that starts from a current hash.
        const QString hash = passwordHash(u"x9"_s);
        QTest::newRow("plain, hashed at the login") << u"x9"_s << u"x9"_s << true << true;
        // The stored 'x9 ' opens to x9, and the rewritten hash matches the typed x9.
        QTest::newRow("plain with a blank, typed without") << u"x9 "_s << u"x9"_s << true << true;
        QTest::newRow("plain, wrong password") << u"x9"_s << u"x8"_s << false << false;
        // An operator with no stored password opens to an empty entry, and that empty password is
        // then stored hashed too.
        QTest::newRow("no password kept") << QString() << QString() << true << true;
        QTest::newRow("hash") << hash << u"x9"_s << true << false;
        // Blanks around what is typed are dropped before it is checked against a hash.
        QTest::newRow("hash, blanks around") << hash << u"  x9 "_s << true << false;
        QTest::newRow("hash, wrong password") << hash << u"x8"_s << false << false;
        QTest::newRow("hash, case matters") << hash << u"X9"_s << false << false;
        // Typing the stored hash text itself is refused.
        QTest::newRow("hash, the hash itself typed") << hash << hash << false << false;
        // A hash made at the minimum cost still opens. It is rewritten at today's cost, after
        // which passwordNeedsUpgrade is false.
        QTest::newRow("hash of a lower cost") << cheapHash("x9") << u"x9"_s << true << true;
    }
    void passwordsAreKeptHashed()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(bool, upgraded);
        // With a remembered name, focus starts in the password box, so typeAndEnter types the
        // password there.
        Program program([](const QString& folder) { plant(folder + u"/loginname.txt"_s, "早班"); });
        db::exec(u"insert into t_user(fid,fname,fpsd,fa1) values('003','早班',?,1)"_s, {stored});
        typeAndEnter(program.login(), typed);
        const QString after = storedPassword(u"003"_s);
        // A refusal shows exactly wrongPasswordText and leaves fpsd as it was.
        if (!opens) {
            QCOMPARE(program.log().texts(), QStringList{login::wrongPasswordText});
            QVERIFY(!program.mainWindow()->isVisible());
            QCOMPARE(after, stored);
            return;
        }
        QVERIFY(program.log().boxes.isEmpty());
        QVERIFY(program.mainWindow()->isVisible());
        QCOMPARE(OperatorSession::current().id, u"003"_s);
        if (upgraded) {
            // An upgraded value is an argon2id hash string that differs from what was stored,
            // needs no further upgrade, and matches the typed text.
            QVERIFY(after.startsWith(u"$argon2id$"_s));
            QVERIFY(after != stored);
            QVERIFY(!passwordNeedsUpgrade(after));
            QVERIFY(passwordMatches(after, typed));
        } else {
            // A current hash is left untouched rather than rewritten at each login.
            QCOMPARE(after, stored);
        }

        // The lock opens to the password as the login does, from the hash now kept.
        LockDialog* lock = program.mainWindow()->lockDialog();
        QStringList seen;
        // whenModal sets up what to do once a modal dialog appears. Here that happens while the F2
        // press below is handled, and the lock must be closed again by the time pressKey returns.
        whenModal([&](QWidget* dialog) {
            QCOMPARE(dialog, lock);
            typeAndEnter(lock, u"x8"_s);
            seen = program.log().texts();
            QVERIFY(lock->isVisible());
            // Clearing the box first makes the next entry exactly a blank followed by the
            // password, and that blank must be ignored. For the empty-password row the entry is
            // just " ".
            child<QLineEdit>(lock, u"LockPassword"_s)->clear();
            typeAndEnter(lock, u" "_s + typed);
        });
        program.pressKey(Qt::Key_F2);
        QVERIFY(!lock->isVisible());
        // seen was captured right after the wrong entry, so it holds that single refusal.
        QCOMPARE(seen, QStringList{login::unlockRefusedText});

        // The next login opens with the hash and leaves it as it is.
        program.mainWindow()->runAction(u"changeOperator"_s);
        typeAndEnter(program.login(), typed);
        QVERIFY(program.mainWindow()->isVisible());
        // The hash kept after the first login is not rewritten by the second.
        QCOMPARE(storedPassword(u"003"_s), after);
    }

    void lockAsksForThePasswordEachTime()
    {
        Program program;
        program.logInAsAdmin();
        LockDialog* lock = program.mainWindow()->lockDialog();
        // Two rounds show that the lock's box starts empty each time instead of keeping the
        // password from the previous round.
        for (int round = 0; round < 2; ++round) {
            QStringList seen;
            whenModal([&](QWidget* dialog) {
                QCOMPARE(dialog, lock);
                QVERIFY(child<QLabel>(lock, u"LockMessage"_s)->text().startsWith(u"管理员，系统运行正常"_s));
                auto* field = child<QLineEdit>(lock, u"LockPassword"_s);
                QVERIFY(field->text().isEmpty());
                QTest::keyClick(lock, Qt::Key_Escape); // escape does not unlock
                QVERIFY(lock->isVisible());
                field->setText(u"wrong"_s);
                QTest::keyClick(field, Qt::Key_Return);
                // Captured before the right password closes the dialog, so it holds only this
                // round's refusal.
                seen = program.log().texts();
                QVERIFY(lock->isVisible());
                field->setText(db::initialAdminPassword());
                QTest::keyClick(field, Qt::Key_Return);
            });
            program.pressKey(Qt::Key_F2);
            QVERIFY(!lock->isVisible());
            QCOMPARE(seen, QStringList{u"输入密码不正确，无法解除锁定！"_s});
            // Clearing the log keeps the first round's refusal out of the second round's seen.
            program.log().clear();
        }
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // stored is the password that must open the account afterwards.
        QTest::addColumn<QString>("stored");
        const QString admin = db::initialAdminPassword();
        QTest::newRow("wrong old") << u"111"_s << u"abc"_s << u"abc"_s << u"原密码输入不正确！"_s << admin;
        QTest::newRow("mismatch") << admin << u"abc"_s << u"abd"_s << u"新密码两次输入不一致！"_s << admin;
        // Blanks around a password never count, as at the login: what was typed opens it, with or without
        // them.
        QTest::newRow("untrimmed confirmation")
            << admin << u"abc"_s << u"abc "_s << u"密码更改成功，下次登陆有效！"_s << u"abc"_s;
        // '999 ' typed twice stores 999, which then opens with or without the blank.
        QTest::newRow("trailing blank twice")
            << admin << u"999 "_s << u"999 "_s << u"密码更改成功，下次登陆有效！"_s << u"999"_s;
        // A leading blank on the old password is ignored. The new Ab'c keeps its capitals and its
        // quote.
        QTest::newRow("changed") << u" "_s + admin << u"Ab'c"_s << u"Ab'c"_s
                                 << u"密码更改成功，下次登陆有效！"_s << u"Ab'c"_s;
    }

    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Program program;
        program.logInAsAdmin();
        const QString before = storedPassword(u"000"_s);
        PasswordDialog* dialog = program.mainWindow()->passwordDialog();
        whenModal([&](QWidget* shown) {
            QCOMPARE(shown, dialog);
            // The group title names the operator as number-name, here 000-管理员.
            QCOMPARE(child<QGroupBox>(dialog, u"bsSkinGroupBox1"_s)->title(), u"修改【000-管理员】的密码"_s);
            child<QLineEdit>(dialog, u"Edit1"_s)->setText(oldPassword);
            child<QLineEdit>(dialog, u"Edit2"_s)->setText(newPassword);
            child<QLineEdit>(dialog, u"Edit3"_s)->setText(confirmation);
            // A refusal leaves the dialog open, so reject() closes it and lets the action finish.
            child<QPushButton>(dialog, u"bsSkinButton1"_s)->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        program.mainWindow()->runAction(u"password"_s);
        QCOMPARE(program.log().texts(), QStringList{message});
        // A new password is stored hashed, never as typed; a refusal writes nothing.
        const QString after = storedPassword(u"000"_s);
        // Refusals keep the initial password, which is already an argon2id hash before any change.
        QVERIFY(passwordMatches(after, stored));
        QVERIFY(after.startsWith(u"$argon2id$"_s));
        // fpsd changes exactly when passwordChangedText was shown.
        QCOMPARE(after == before, message != login::passwordChangedText);

        // After a change the initial password is no longer shown, and the new one is needed.
        program.mainWindow()->runAction(u"changeOperator"_s);
        QVERIFY(program.login()->isVisible());
        // The initial password label is visible only while the stored password is still the
        // initial one.
        const bool changed = stored != db::initialAdminPassword();
        QCOMPARE(child<QLabel>(program.login(), u"InitialPasswordLabel"_s)->isVisibleTo(program.login()),
                 !changed);
        if (changed) {
            program.log().clear();
            // ab'c differs from every new password in these rows (from Ab'c by case alone). So
            // this attempt and the one with the initial password are both refused, giving two
            // boxes.
            program.logIn(u"管理员"_s, u"ab'c"_s);
            program.logIn(u"管理员"_s, db::initialAdminPassword());
            QCOMPARE(program.log().texts(), QStringList(2, u"密码输入错误，请重新输入！"_s));
            QVERIFY(!login::unlocks(u"管理员"_s, db::initialAdminPassword()));
            // login::unlocks gives the same answers without the dialog: false for the initial
            // password, true for the new one trimmed.
            QVERIFY(login::unlocks(u"管理员"_s, newPassword.trimmed()));
            // The new password typed untrimmed, for example '999 ', still opens and adds no box,
            // so the count stays at the two refusals.
            program.logIn(u"管理员"_s, newPassword);
            QVERIFY(program.mainWindow()->isVisible());
            QCOMPARE(program.log().boxes.size(), 2);
        }
    }

    void changeOperatorReplacesTheSession()
    {
        Program program;
        // Cashier 001 with password '1' is used below to show an operator refused the goods page
        // that the administrator can open.
        db::exec(u"insert into t_user(fid,fname,fpsd,fa1) values('001','收银员','1',1)"_s);
        program.logInAsAdmin();
        program.mainWindow()->runFunction(u"bsSkinButton4"_s);
        QCOMPARE(program.mainWindow()->currentPageKey(), u"goods"_s);
        program.mainWindow()->runAction(u"changeOperator"_s);
        // While the login window waits, nothing brings the previous session back: not the tray's
        // "显示/隐藏", not its menu entry.
        QVERIFY(!program.mainWindow()->isVisible());
        // Both the tray toggle and the tray action are tried while the login window waits, and
        // neither may show the main window.
        program.mainWindow()->findChild<QAction*>(u"TrayToggle"_s)->trigger();
        program.mainWindow()->runAction(u"tray"_s);
        QVERIFY(!program.mainWindow()->isVisible());
        QVERIFY(program.login()->isVisible());
        QVERIFY(child<QLineEdit>(program.login(), u"Password"_s)->text().isEmpty());
        // The login returns with an empty password box and the previous operator's name selected,
        // and focus goes to the password box.
        QCOMPARE(child<QComboBox>(program.login(), u"UserName"_s)->currentText(), u"管理员"_s);
        QCOMPARE(program.login()->focusWidget(), child<QLineEdit>(program.login(), u"Password"_s));
        program.logIn(u"收银员"_s, u"1"_s);
        QCOMPARE(OperatorSession::current().id, u"001"_s);
        // The new session starts on overview, not on the goods page the administrator left open.
        QCOMPARE(program.mainWindow()->currentPageKey(), u"overview"_s);
        // runFunction returns false when the operator lacks the right, and the permission message
        // is the only box.
        QVERIFY(!program.mainWindow()->runFunction(u"bsSkinButton4"_s));
        QCOMPARE(program.log().texts(), QStringList{u"对不起，您没有权限执行此项操作！"_s});
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton1"_s));
    }

    void exitAsksFirst()
    {
        Program program;
        program.logInAsAdmin();
        int quits = 0;
        QObject::connect(program.windows(), &WindowSet::quitRequested, [&] { ++quits; });
        // answers supplies replies to confirmation boxes in order: the first exit click gets No,
        // the second Yes.
        program.log().answers = {false, true};
        child<QToolButton>(program.mainWindow(), u"bsSkinSpeedButton1"_s)->click();
        QCOMPARE(quits, 0);
        child<QToolButton>(program.mainWindow(), u"bsSkinSpeedButton1"_s)->click();
        QCOMPARE(quits, 1);
        QCOMPARE(program.log().texts(), (QStringList{u"您确定要退出系统吗?"_s, u"您确定要退出系统吗?"_s}));
        // "退出(&X)" on the login window ends the program without asking.
        child<QPushButton>(program.login(), u"bsSkinXFormButton2"_s)->click();
        // The login window's exit emits quitRequested directly and adds no third box.
        QCOMPARE(quits, 2);
        QCOMPARE(program.log().boxes.size(), 2);
    }
};

// QTEST_MAIN supplies main() with the QApplication the widgets need and runs every test slot. The
// moc include compiles the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(LoginTest)
#include "tst_login.moc"
