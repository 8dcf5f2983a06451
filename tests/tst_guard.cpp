#include "app/main_window.h"
#include "db/query.h"
#include "support/program.h"
#include "widgets/function_page.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// No database error ends the program or reaches the operator as raw English: every search goes through
// the guard, and the search fields never hand the database a pattern it refuses.
class GuardTest : public QObject
{
    Q_OBJECT
private:
    // The search field and button of a page, or of a chooser dialog the page owns.
    static QWidget* searchRoot(Program& program, const QString& page, const QString& dialog)
    {
        FunctionPage* p = program.mainWindow()->page(page);
        if (!p)
            return nullptr;
        p->enter();
        return dialog.isEmpty() ? static_cast<QWidget*>(p) : p->findChild<QDialog*>(dialog);
    }

    static void searches_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("breaking");
        QTest::newRow("goods tab") << u"goods"_s << QString() << u"Edit9"_s << u"SpeedButton47"_s
                                   << u"drop view view_item"_s;
        QTest::newRow("special prices") << u"special"_s << QString() << u"Edit5"_s << u"SpeedButton114"_s
                                        << u"drop view view_itemtejia"_s;
        QTest::newRow("members") << u"members"_s << QString() << u"Edit7"_s << u"SpeedButton23"_s
                                 << u"drop view view_vip"_s;
        QTest::newRow("consumption") << u"statmembers"_s << QString() << u"Edit14"_s << u"SpeedButton70"_s
                                     << u"drop view view_vip1"_s;
        QTest::newRow("records") << u"records"_s << QString() << u"Edit6"_s << u"SpeedButton12"_s
                                 << u"drop view view_sale"_s;
        QTest::newRow("member chooser")
            << u"sale"_s << u"TForm9"_s << u"SearchText"_s << u"SearchButton"_s << u"drop view view_vip"_s;
        QTest::newRow("item chooser")
            << u"sale"_s << u"TForm6"_s << u"Edit1"_s << u"SearchButton"_s << u"drop view view_item"_s;
    }

private Q_SLOTS:
    void longPastedSearchIsCut_data() { searches_data(); }

    // SQLite refuses a LIKE pattern over 50,000 bytes; a pasted text is cut to the field's length.
    void longPastedSearchIsCut()
    {
        QFETCH(QString, page);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, button);
        Program program;
        program.logInAsAdmin();
        QWidget* root = searchRoot(program, page, dialog);
        QVERIFY(root);
        auto* text = child<QLineEdit>(root, field);
        QVERIFY2(text, qPrintable(field));
        text->insert(QString(30000, u'长'));
        QVERIFY(text->text().size() <= 100);
        child<QAbstractButton>(root, button)->click();
        QVERIFY2(program.log().boxes.isEmpty(), qPrintable(program.log().texts().join(u'/')));
    }

    void databaseErrorShowsTheSystemsMessage_data() { searches_data(); }

    // A failing statement ends the action with the system's message and the database's own text as the
    // detail line; the program goes on.
    void databaseErrorShowsTheSystemsMessage()
    {
        QFETCH(QString, page);
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, breaking);
        Program program;
        program.logInAsAdmin();
        QWidget* root = searchRoot(program, page, dialog);
        QVERIFY(root);
        program.log().clear();
        db::exec(breaking);
        child<QLineEdit>(root, field)->setText(u"A"_s);
        child<QAbstractButton>(root, button)->click();
        QVERIFY(!program.log().boxes.isEmpty());
        const MessageLog::Box& box = program.log().boxes.first();
        QCOMPARE(box.kind, messages::Kind::Error);
        QVERIFY2(box.text.startsWith(messages::failureText + u"\n错误信息："_s), qPrintable(box.text));
        // The detail is the database's own complaint about what went missing.
        QVERIFY2(box.text.contains(breaking.split(u' ').constLast()), qPrintable(box.text));
    }
};

QTEST_MAIN(GuardTest)
#include "tst_guard.moc"
