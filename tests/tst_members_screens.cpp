/*
 * Drives the member screens through their widgets: the members tab of the main window, the member
 * editor, the level list and level editor, the card change dialog, the member chooser and the
 * consumption page. Each test builds a Fixture that logs in as admin, adds two members and opens
 * the members tab. The test then finds widgets by object name with child and clicks them. Each
 * modal dialog is handled by a whenModal callback registered just before the click that opens it,
 * and the callback fills fields, clicks buttons and ends with the dialog closed. Message boxes go
 * to program.log(): texts() records what was shown, and answers supplies the yes/no replies in
 * order, so tests check the messages and then the database.
 */
#include "app/main_window.h"
#include "db/query.h"
#include "members/card_change_dialog.h"
#include "members/level_dialog.h"
#include "members/level_editor.h"
#include "members/member_chooser.h"
#include "members/member_consumption_page.h"
#include "members/member_editor.h"
#include "members/members.h"
#include "members/members_page.h"
#include "support/program.h"
#include "widgets/data_grid.h"
#include "widgets/number_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Unlike the other test file's helper, this one fixes sex to 女性 and the opening date to
// 2010-08-03, and it returns no id. The editing test relies on that date coming back unchanged.
void addMember(const QString& number, const QString& name, double points = 0, qint64 level = 1,
               double stored = 0, double spent = 0)
{
    db::exec(u"insert into t_vip (fnumber, fname, flevelid, fvalue, fsex, fczamt, fallamt, fdate) "
             "values (?, ?, ?, ?, '女性', ?, ?, '2010-08-03')"_s,
             {number, name, level, points, stored, spent});
}

qint64 addLevel(const QString& name, double threshold, double discount)
{
    db::exec(u"insert into t_viptype (fname, fjifen, fzhekou) values (?, ?, ?)"_s,
             {name, threshold, discount});
    return db::scalar(u"select max(fid) from t_viptype"_s).toLongLong();
}

// Returns the texts as the grid displays them, in shown row order. Formatting such as "0.83" for a
// stored 0.8333 is therefore part of what is compared.
QStringList shownColumn(const DataGrid* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->shownText(row, column);
    return texts;
}

// QVERIFY2 inside a void helper returns only from the helper. A missing button fails the test with
// its name, but the caller goes on running.
void click(QWidget* root, const QString& name)
{
    QAbstractButton* button = child<QAbstractButton>(root, name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

// The single click selects the row first, then the double click lands on the centre of that row's
// first cell in the viewport.
void doubleClickRow(DataGrid* grid, int shownRow)
{
    QTableView* view = grid->view();
    const QPoint cell = view->visualRect(view->model()->index(shownRow, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

// Walks grid->table(), which is in shown order, so r is also the shown row for selectRow. A card
// that is not listed selects nothing.
void selectCard(DataGrid* grid, const QString& card)
{
    const db::Table rows = grid->table(); // in the order shown
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, u"fnumber"_s).toString() == card)
            grid->selectRow(r);
}

struct Fixture
{
    Program program;
    MembersPage* page = nullptr;

    Fixture()
    {
        program.logInAsAdmin();
        addMember(u"V001"_s, u"王五"_s, 120, 1, 0, 300.5);
        addMember(u"V002"_s, u"O'Neil"_s, 600, 1, 88.5, 10);
        program.mainWindow()->runFunction(u"bsSkinButton8"_s);
        page = static_cast<MembersPage*>(program.mainWindow()->page(u"members"_s));
        page->search();
    }
};

} // namespace

class MembersScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Footer 5 sums the spending, 300.5 + 10 = 310.50, and footer 7 sums the stored value, 0 +
    // 88.5 = 88.50. Selector index 1 searches by name, and " o'n " finds O'Neil, so the text is
    // trimmed and matched regardless of case.
    void memberTabListsAndSearches()
    {
        Fixture f;
        QCOMPARE(f.program.mainWindow()->currentPageKey(), u"members"_s);
        QCOMPARE(f.page->caption(), u"会员档案管理"_s);
        auto* grid = child<DataGrid>(f.page, u"DBGridEh5"_s);
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"V001"_s, u"V002"_s}));
        QCOMPARE(grid->footerTexts().value(0), u"合    计"_s);
        QCOMPARE(grid->footerTexts().value(5), u"310.50"_s);
        QCOMPARE(grid->footerTexts().value(7), u"88.50"_s);
        QCOMPARE(shownColumn(grid, 2), (QStringList{u"普通会员"_s, u"普通会员"_s}));
        screenshot(f.program.mainWindow(), u"members-tab"_s);

        child<QComboBox>(f.page, u"ComboBox8"_s)->setCurrentIndex(1);
        child<QLineEdit>(f.page, u"Edit7"_s)->setText(u" o'n "_s);
        click(f.page, u"SpeedButton23"_s);
        QCOMPARE(shownColumn(grid, 0), QStringList{u"V002"_s});
        // Opening the tab again empties the search text and lists everyone.
        f.program.mainWindow()->runFunction(u"bsSkinButton8"_s);
        QCOMPARE(child<QLineEdit>(f.page, u"Edit7"_s)->text(), QString());
        QCOMPARE(grid->rowCount(), 2);
    }

    // Edit, delete, card change and clearing the stored value each need a listed member.
    void emptyListActionsSayNoRecords_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("edit") << u"SpeedButton14"_s;
        QTest::newRow("delete") << u"SpeedButton20"_s;
        QTest::newRow("card change") << u"SpeedButton24"_s;
        QTest::newRow("clear stored value") << u"SpeedButton116"_s;
    }

    // Searching for "nobody" empties the grid, and clearing the log leaves only the button's
    // message. The count of 2 shows that nothing was deleted.
    void emptyListActionsSayNoRecords()
    {
        QFETCH(QString, button);
        Fixture f;
        child<QLineEdit>(f.page, u"Edit7"_s)->setText(u"nobody"_s);
        click(f.page, u"SpeedButton23"_s);
        f.program.log().clear();
        click(f.page, button);
        QCOMPARE(f.program.log().texts(), QStringList{u"没有显示的记录！"_s});
        QCOMPARE(db::scalar(u"select count(*) from t_vip"_s).toInt(), 2);
    }

    // The gold level is added after the tab opened, yet the editor lists it, so the levels are
    // read when the editor opens. The editor starts with no level chosen and today's date as its
    // ISO opening date.
    void addKeepsTheEditorOpenForTheNext()
    {
        Fixture f;
        addLevel(u"金卡"_s, 500, 0.8);
        QStringList levelsListed;
        whenModal([&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), u"TForm38"_s);
            auto* level = child<QComboBox>(dialog, u"MemberLevel"_s);
            for (int i = 0; i < level->count(); ++i)
                levelsListed << level->itemText(i);
            QCOMPARE(level->currentText(), QString());
            QCOMPARE(child<QLineEdit>(dialog, u"MemberOpened"_s)->text(),
                     QDate::currentDate().toString(Qt::ISODate));
            child<QLineEdit>(dialog, u"MemberNumber"_s)->setText(u"V003"_s);
            child<QLineEdit>(dialog, u"MemberName"_s)->setText(u"李'四"_s);
            // Index 1 is the gold level, which view_vip later reports as ftypename for V003.
            level->setCurrentIndex(1);
            child<QComboBox>(dialog, u"MemberSex"_s)->setCurrentIndex(0);
            screenshot(dialog, u"member-editor"_s);
            click(dialog, u"OkButton"_s);
            // Still open on a fresh record.
            QVERIFY(dialog->isVisible());
            QCOMPARE(child<QLineEdit>(dialog, u"MemberNumber"_s)->text(), QString());
            QCOMPARE(level->currentText(), QString());
            // V001 is already on file, so this second save is refused and the editor stays open
            // until Quit.
            child<QLineEdit>(dialog, u"MemberNumber"_s)->setText(u"V001"_s);
            child<QLineEdit>(dialog, u"MemberName"_s)->setText(u"重复"_s);
            level->setCurrentIndex(0);
            child<QComboBox>(dialog, u"MemberSex"_s)->setCurrentIndex(1);
            click(dialog, u"OkButton"_s);
            QVERIFY(dialog->isVisible());
            click(dialog, u"QuitButton"_s);
        });
        click(f.page, u"SpeedButton13"_s);
        QCOMPARE(levelsListed, (QStringList{u"普通会员"_s, u"金卡"_s}));
        QCOMPARE(f.program.log().texts(),
                 (QStringList{u"恭喜您，数据保存成功！"_s, u"您输入的会员卡号中已经存在，请重新输入！"_s}));
        // The grid has been requeried after the editor closed, so V003 appears after the fixture's
        // two members.
        QCOMPARE(shownColumn(child<DataGrid>(f.page, u"DBGridEh5"_s), 0),
                 (QStringList{u"V001"_s, u"V002"_s, u"V003"_s}));
        QCOMPARE(db::scalar(u"select ftypename from view_vip where fnumber = 'V003'"_s).toString(),
                 u"金卡"_s);
    }

    // V002 is put on a level that is then deleted, so the editor opens with no level and the first
    // OK is refused. "v001" is then refused as a duplicate regardless of case. V222 saves and
    // closes the edit.
    void editRefusesDuplicateAndDeletedLevel()
    {
        Fixture f;
        const qint64 gone = addLevel(u"旧卡"_s, 0, 1);
        db::exec(u"update t_vip set flevelid = ? where fnumber = 'V002'"_s, {gone});
        db::exec(u"delete from t_viptype where fid = ?"_s, {gone});
        auto* grid = child<DataGrid>(f.page, u"DBGridEh5"_s);
        // The grid is searched again so that it reflects the changes made straight to the
        // database.
        f.page->search();
        selectCard(grid, u"V002"_s);
        whenModal([&](QWidget* dialog) {
            auto* level = child<QComboBox>(dialog, u"MemberLevel"_s);
            QCOMPARE(level->currentText(), QString());
            QCOMPARE(child<NumberField>(dialog, u"MemberPoints"_s)->value().value_or(-1), 600.0);
            click(dialog, u"OkButton"_s);
            level->setCurrentIndex(0);
            child<QLineEdit>(dialog, u"MemberNumber"_s)->setText(u"v001"_s);
            click(dialog, u"OkButton"_s);
            child<QLineEdit>(dialog, u"MemberNumber"_s)->setText(u"V222"_s);
            click(dialog, u"OkButton"_s);
            // An edit closes once saved.
            QVERIFY(!dialog->isVisible());
        });
        click(f.page, u"SpeedButton14"_s);
        QCOMPARE(f.program.log().texts(),
                 (QStringList{u"请选择会员等级！"_s, u"您输入的会员卡号中已经存在，请重新输入！"_s,
                              u"恭喜您，数据保存成功！"_s}));
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"V001"_s, u"V222"_s}));
        // The stored value of 88.5 survives the edit, though the editor never touched it.
        QCOMPARE(db::scalar(u"select fczamt from t_vip where fnumber = 'V222'"_s).toDouble(), 88.5);
        // The dates on file come back as they were: none is invented for a missing birth date.
        QCOMPARE(db::scalar(u"select fdate from t_vip where fnumber = 'V222'"_s).toString(), u"2010-08-03"_s);
        QVERIFY(db::scalar(u"select fshengri from t_vip where fnumber = 'V222'"_s).isNull());
    }

    // The state compared is the member count and the sum of fczamt over all members. With the
    // fixture's 0 and 88.5 this is "2 88.5". Deleting V002 gives "1 0", clearing V002 gives "2 0",
    // and clearing V001, which already has 0, gives "2 88.5" again.
    void deleteAndClearAsk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after"); // card count and V001's stored value, or the rows left
        const QString deleteQuestion = u"您确定要删除该条记录吗?"_s;
        const QString clearQuestion = u"您确定要将该条记录的预存金额清除为0吗?"_s;
        QTest::newRow("delete no") << u"SpeedButton20"_s << deleteQuestion << u"V002"_s << false
                                   << u"2 88.5"_s;
        QTest::newRow("delete yes") << u"SpeedButton20"_s << deleteQuestion << u"V002"_s << true << u"1 0"_s;
        QTest::newRow("clear no") << u"SpeedButton116"_s << clearQuestion << u"V002"_s << false
                                  << u"2 88.5"_s;
        QTest::newRow("clear yes") << u"SpeedButton116"_s << clearQuestion << u"V002"_s << true << u"2 0"_s;
        // A zero balance still asks and writes 0.
        QTest::newRow("clear zero") << u"SpeedButton116"_s << clearQuestion << u"V001"_s << true
                                    << u"2 88.5"_s;
    }

    // One answer serves the single question. The grid row count is read from the first character
    // of after, which works because the counts are single digits.
    void deleteAndClearAsk()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, card);
        QFETCH(bool, yes);
        QFETCH(QString, after);
        Fixture f;
        selectCard(child<DataGrid>(f.page, u"DBGridEh5"_s), card);
        f.program.log().answers = {yes};
        click(f.page, button);
        QCOMPARE(f.program.log().texts(), QStringList{question});
        const QString state =
            u"%1 %2"_s.arg(db::scalar(u"select count(*) from t_vip"_s).toInt())
                .arg(db::scalar(u"select coalesce(sum(fczamt), 0) from t_vip"_s).toDouble());
        QCOMPARE(state, after);
        QCOMPARE(child<DataGrid>(f.page, u"DBGridEh5"_s)->rowCount(), after.left(1).toInt());
    }

    // A long level name neither stretches the member editor off the screen nor fits into a level name.
    void longNamesKeepEditorsOnTheScreen()
    {
        // The 2000-character level name goes into the member editor's level list. That editor's
        // size hint must stay at most 1024 wide, and the level editor's name field keeps only 50
        // characters of a longer insert.
        Fixture f;
        addLevel(QString(2000, u'级'), 0, 0.9);
        int width = 0;
        whenModal([&](QWidget* editor) {
            QCOMPARE(editor->objectName(), u"TForm38"_s);
            width = editor->sizeHint().width();
            screenshot(editor, u"member_editor_long_level"_s);
            click(editor, u"QuitButton"_s);
        });
        click(f.page, u"SpeedButton13"_s);
        QVERIFY2(width <= 1024, qPrintable(QString::number(width)));
        whenModal([&](QWidget* editor) {
            auto* name = child<QLineEdit>(editor, u"LevelName"_s);
            name->insert(QString(2000, u'级'));
            QCOMPARE(name->text().size(), 50);
            click(editor, u"CloseButton"_s);
        });
        // addLevel opens the level editor modally, so the second callback runs inside this call.
        f.page->levelDialog()->addLevel();
    }

    // The level discount multiplies every price of the member's sales: only 0.1 to 1 is taken.
    void levelDiscountOutsideItsRangeIsRefused()
    {
        // The discounts 0, 5, 0.09 and 1.5 are each refused with the range message. A threshold of
        // 1.005 is refused as not an integer while the discount is valid. Full-width digits are
        // read as ordinary numbers, so "１００" and "０.９５" are stored as 100 and 0.95.
        Fixture f;
        whenModal([&](QWidget* editor) {
            child<QLineEdit>(editor, u"LevelName"_s)->setText(u"银卡"_s);
            auto* discount = child<NumberField>(editor, u"LevelDiscount"_s);
            for (const QString& typed : {u"0"_s, u"5"_s, u"0.09"_s, u"1.5"_s}) {
                discount->setText(typed);
                click(editor, u"SaveButton"_s);
            }
            child<NumberField>(editor, u"LevelThreshold"_s)->setText(u"1.005"_s);
            discount->setText(u"０.９５"_s);
            click(editor, u"SaveButton"_s);
            child<NumberField>(editor, u"LevelThreshold"_s)->setText(u"１００"_s);
            click(editor, u"SaveButton"_s);
            click(editor, u"CloseButton"_s);
        });
        f.page->levelDialog()->addLevel();
        const QString range = u"输入不合法，您只能输入0.1-1之间的数字！"_s;
        QCOMPARE(f.program.log().texts(),
                 (QStringList{range, range, range, range, u"输入不合法，最低积分必须是整数！"_s,
                              u"恭喜您，数据保存成功！"_s}));
        QCOMPARE(db::select(u"select fjifen, fzhekou from t_viptype where fname = '银卡'"_s).rows,
                 (QList<QVariantList>{{100.0, 0.95}}));
    }

    // The level list shows the discount to two decimals, 0.83, while the editor shows the full
    // 0.8333, so saving writes back 0.8333 rather than the rounded text.
    void levelEditKeepsTheDiscount()
    {
        Fixture f;
        const qint64 level = addLevel(u"钻石卡"_s, 1000, 0.8333);
        QString shownDiscount;
        whenModal([&](QWidget* list) {
            QCOMPARE(list->objectName(), u"TForm3"_s);
            auto* grid = list->findChild<DataGrid*>();
            QCOMPARE(shownColumn(grid, 3), (QStringList{u"1.00"_s, u"0.83"_s}));
            QCOMPARE(grid->footerTexts().value(0), u"合    计"_s);
            grid->selectRow(1);
            screenshot(list, u"level-list"_s);
            whenModal([&](QWidget* editor) {
                QCOMPARE(editor->objectName(), u"TForm28"_s);
                shownDiscount = child<NumberField>(editor, u"LevelDiscount"_s)->text();
                screenshot(editor, u"level-editor"_s);
                click(editor, u"SaveButton"_s);
                // The list's close is queued with singleShot so that it runs from the event loop
                // after the editor's modal call has returned, rather than while the editor is
                // still open.
                QTimer::singleShot(0, list, [list] { click(list, u"CloseButton"_s); });
            });
            // Return on the list works as "修改".
            QTest::keyClick(grid->view(), Qt::Key_Return);
        });
        click(f.page, u"SpeedButton21"_s);
        // Saving an untouched discount writes it back as it was.
        QCOMPARE(shownDiscount, u"0.8333"_s);
        QCOMPARE(f.program.log().texts(), QStringList{u"恭喜您，数据保存成功！"_s});
        QCOMPARE(db::scalar(u"select fzhekou from t_viptype where fid = ?"_s, {level}).toDouble(), 0.8333);
    }

    // A new level starts with a discount of 1.0, and an empty name is refused. After a save the
    // editor stays open with the name cleared and the discount back at 1.0, ready for the next
    // level.
    void levelAddStaysOpenAndRefusesEmptyName()
    {
        Fixture f;
        auto* levels = f.page->levelDialog();
        whenModal([&](QWidget* editor) {
            QCOMPARE(child<NumberField>(editor, u"LevelDiscount"_s)->value().value_or(-1), 1.0);
            click(editor, u"SaveButton"_s);
            child<QLineEdit>(editor, u"LevelName"_s)->setText(u"银卡"_s);
            child<NumberField>(editor, u"LevelThreshold"_s)->setValue(100);
            child<NumberField>(editor, u"LevelDiscount"_s)->setValue(0.95);
            click(editor, u"SaveButton"_s);
            QVERIFY(editor->isVisible());
            QCOMPARE(child<QLineEdit>(editor, u"LevelName"_s)->text(), QString());
            QCOMPARE(child<NumberField>(editor, u"LevelDiscount"_s)->value().value_or(-1), 1.0);
            click(editor, u"CloseButton"_s);
        });
        levels->addLevel();
        QCOMPARE(f.program.log().texts(), (QStringList{u"请输入等级名称！"_s, u"恭喜您，数据保存成功！"_s}));
        QCOMPARE(shownColumn(levels->grid(), 1), (QStringList{u"普通会员"_s, u"银卡"_s}));
        QCOMPARE(db::scalar(u"select fzhekou from t_viptype where fname = '银卡'"_s).toDouble(), 0.95);
    }

    // reload picks up the gold level added after the dialog was built, and row 1 selects it. The
    // first updateMembers gets "no" and moves nobody. The second gets "yes" and moves only V002,
    // since 600 is at least 500 while V001 has 120.
    void bulkUpdateAsksAndReports()
    {
        Fixture f;
        const qint64 gold = addLevel(u"金卡"_s, 500, 0.8);
        auto* levels = f.page->levelDialog();
        levels->reload();
        levels->grid()->selectRow(1);
        f.program.log().answers = {false, true};
        levels->updateMembers();
        QCOMPARE(db::scalar(u"select count(*) from t_vip where flevelid = ?"_s, {gold}).toInt(), 0);
        levels->updateMembers();
        QCOMPARE(f.program.log().texts(), (QStringList{u"执行此操作批量更新会员的级别，您确定要这么做吗?"_s,
                                                       u"执行此操作批量更新会员的级别，您确定要这么做吗?"_s,
                                                       u"已经成功将符合积分条件的会员更新到【金卡】"_s}));
        QCOMPARE(db::scalar(u"select fnumber from t_vip where flevelid = ?"_s, {gold}).toString(), u"V002"_s);
    }

    // The dialog takes its old card from the selected row. ChooseOldCard opens the chooser, where
    // searching "2" and double-clicking the first row puts V002 into the old card field. V001 is
    // refused as the new card and the dialog stays open. " N'1 " is trimmed, saved, and the dialog
    // closes.
    void cardChangeWithTheChooser()
    {
        Fixture f;
        auto* grid = child<DataGrid>(f.page, u"DBGridEh5"_s);
        selectCard(grid, u"V001"_s);
        whenModal([&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), u"TForm13"_s);
            QCOMPARE(child<QLineEdit>(dialog, u"OldCard"_s)->text(), u"V001"_s);
            QCOMPARE(child<QLineEdit>(dialog, u"NewCard"_s)->text(), QString());
            whenModal([&](QWidget* chooser) {
                QCOMPARE(chooser->objectName(), u"TForm9"_s);
                child<QLineEdit>(chooser, u"SearchText"_s)->setText(u"2"_s);
                click(chooser, u"SearchButton"_s);
                doubleClickRow(chooser->findChild<DataGrid*>(), 0);
            });
            click(dialog, u"ChooseOldCard"_s);
            QCOMPARE(child<QLineEdit>(dialog, u"OldCard"_s)->text(), u"V002"_s);
            child<QLineEdit>(dialog, u"NewCard"_s)->setText(u"V001"_s);
            click(dialog, u"OkButton"_s);
            QVERIFY(dialog->isVisible());
            child<QLineEdit>(dialog, u"NewCard"_s)->setText(u" N'1 "_s);
            click(dialog, u"OkButton"_s);
            QVERIFY(!dialog->isVisible());
        });
        click(f.page, u"SpeedButton24"_s);
        QCOMPARE(
            f.program.log().texts(),
            (QStringList{u"对不起，您输入的新会员卡号系统中已经存在，请检查！"_s, u"恭喜您，换卡成功！"_s}));
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"V001"_s, u"N'1"_s}));
        // The stored value of 88.5 moves with the member to the new card.
        QCOMPARE(db::scalar(u"select fczamt from t_vip where fnumber = ?"_s, {u"N'1"_s}).toDouble(), 88.5);
        QCOMPARE(f.page->chooser()->mode(), u"huanka"_s);
    }

    // The first open lists both members. Closing without choosing makes choose return an empty
    // optional.
    void chooserKeepsItsLastSearch()
    {
        Fixture f;
        MemberChooser chooser;
        whenModal([&](QWidget* dialog) {
            QCOMPARE(chooser.grid()->rowCount(), 2);
            child<QComboBox>(dialog, u"FieldBox"_s)->setCurrentIndex(1);
            child<QLineEdit>(dialog, u"SearchText"_s)->setText(u"王"_s);
            click(dialog, u"SearchButton"_s);
            QCOMPARE(shownColumn(chooser.grid(), 0), QStringList{u"V001"_s});
            click(dialog, u"CloseButton"_s);
        });
        QVERIFY(!chooser.choose(MemberChooser::topUpMode));

        // Opened again: the last search text and selector, and its result.
        addMember(u"V003"_s, u"王七"_s, 0, 1, 1234.5);
        std::optional<ChosenMember> chosen;
        whenModal([&](QWidget* dialog) {
            QCOMPARE(child<QComboBox>(dialog, u"FieldBox"_s)->currentText(), u"姓名"_s);
            QCOMPARE(child<QLineEdit>(dialog, u"SearchText"_s)->text(), u"王"_s);
            QCOMPARE(shownColumn(chooser.grid(), 0), (QStringList{u"V001"_s, u"V003"_s}));
            click(dialog, u"AllButton"_s);
            QCOMPARE(shownColumn(chooser.grid(), 0), (QStringList{u"V001"_s, u"V002"_s, u"V003"_s}));
            screenshot(dialog, u"member-chooser"_s);
            doubleClickRow(chooser.grid(), 2);
        });
        // In top-up mode a double click chooses the row and closes the chooser. ChosenMember holds
        // text: a discount of "1", an id read as a string, and a stored value shown with a
        // thousands separator and two decimals.
        chosen = chooser.choose(MemberChooser::topUpMode);
        QVERIFY(chosen);
        QCOMPARE(chosen->number, u"V003"_s);
        QCOMPARE(chosen->name, u"王七"_s);
        QCOMPARE(chosen->levelName, u"普通会员"_s);
        QCOMPARE(chosen->discount, u"1"_s);
        QCOMPARE(chosen->storedValueText(), u"1,234.50"_s);
        QCOMPARE(chosen->id, db::scalar(u"select fid from t_vip where fnumber = 'V003'"_s).toString());
    }

    // A double click on a chooser whose search found nobody says so and chooses nobody.
    void emptyChooserSaysNoRecordsOnDoubleClick()
    {
        Fixture f;
        MemberChooser chooser;
        whenModal([&](QWidget* dialog) {
            child<QLineEdit>(dialog, u"SearchText"_s)->setText(u"nobody"_s);
            click(dialog, u"SearchButton"_s);
            QCOMPARE(chooser.grid()->rowCount(), 0);
            f.program.log().clear();
            QTest::mouseDClick(chooser.grid()->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            QCOMPARE(f.program.log().texts(), QStringList{u"没有显示的记录！"_s});
            QVERIFY(dialog->isVisible());
            click(dialog, u"CloseButton"_s);
        });
        QVERIFY(!chooser.choose(MemberChooser::saleMode));
    }

    // A member added through AddMemberButton is saved, but the grid keeps its 2 rows until
    // SearchButton requeries it to 3. In a mode other than the named ones, a double click chooses
    // nothing and leaves the dialog open.
    void chooserAddDoesNotRequeryAndOtherModesStayOpen()
    {
        Fixture f;
        MemberChooser chooser;
        bool stayedOpen = false;
        whenModal([&](QWidget* dialog) {
            whenModal([&](QWidget* editor) {
                QCOMPARE(editor->objectName(), u"TForm38"_s);
                child<QLineEdit>(editor, u"MemberNumber"_s)->setText(u"V009"_s);
                child<QLineEdit>(editor, u"MemberName"_s)->setText(u"新人"_s);
                child<QComboBox>(editor, u"MemberLevel"_s)->setCurrentIndex(0);
                child<QComboBox>(editor, u"MemberSex"_s)->setCurrentIndex(0);
                click(editor, u"OkButton"_s);
                click(editor, u"QuitButton"_s);
            });
            click(dialog, u"AddMemberButton"_s);
            QCOMPARE(chooser.grid()->rowCount(), 2);
            doubleClickRow(chooser.grid(), 0);
            stayedOpen = dialog->isVisible();
            click(dialog, u"SearchButton"_s);
            QCOMPARE(chooser.grid()->rowCount(), 3);
            click(dialog, u"CloseButton"_s);
        });
        QVERIFY(!chooser.choose(u"other"_s));
        QVERIFY(stayedOpen);
        QCOMPARE(f.program.log().texts(), QStringList{u"恭喜您，数据保存成功！"_s});
        // The member tab lists the member added from a chooser.
        QCOMPARE(db::scalar(u"select fsex from t_vip where fnumber = 'V009'"_s).toString(), u"男性"_s);

        // chooseCurrent in sale mode on a query that finds nobody reports no records, as the
        // double click does.
        f.program.log().clear();
        chooser.grid()->setQuery(members::searchMembers(members::SearchField::CardNumber, u"none"_s));
        chooser.setMode(MemberChooser::saleMode);
        chooser.chooseCurrent();
        QCOMPARE(f.program.log().texts(), QStringList{u"没有显示的记录！"_s});
    }

    // runFunction returns true when it opens the consumption page. Rows sort by spending: 300.5,
    // 25, 10. Footer 4 sums the points, 120 + 600 + 5 = 725, and footer 5 sums the spending, 300.5
    // + 10 + 25 = 335.50. A name search for "王" keeps that order, and SpeedButton101 lists all
    // three again.
    void consumptionListRanksBySpending()
    {
        Fixture f;
        addMember(u"V003"_s, u"王七"_s, 5, 1, 0, 25);
        QVERIFY(f.program.mainWindow()->runFunction(u"bsSkinButton11"_s));
        auto* page = static_cast<MemberConsumptionPage*>(f.program.mainWindow()->page(u"statmembers"_s));
        QCOMPARE(page->caption(), u"会员消费统计"_s);
        auto* grid = child<DataGrid>(page, u"DBGridEh13"_s);
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"V001"_s, u"V003"_s, u"V002"_s}));
        QCOMPARE(grid->footerTexts().value(4), u"725"_s);
        QCOMPARE(grid->footerTexts().value(5), u"335.50"_s);
        child<QComboBox>(page, u"ComboBox11"_s)->setCurrentIndex(1);
        child<QLineEdit>(page, u"Edit14"_s)->setText(u"王"_s);
        click(page, u"SpeedButton70"_s);
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"V001"_s, u"V003"_s}));
        click(page, u"SpeedButton101"_s);
        QCOMPARE(grid->rowCount(), 3);
        screenshot(f.program.mainWindow(), u"member-consumption"_s);
    }
};

// QTEST_MAIN makes a full QApplication because these tests show and click widgets.
QTEST_MAIN(MembersScreensTest)
#include "tst_members_screens.moc"
