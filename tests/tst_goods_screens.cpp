/*
 * Drives the goods screens through the running program: the item list grid, the item editor, the
 * goods tab's add/edit/delete buttons, the category list and the special price entry with its item
 * chooser. Each dialog is handled by a whenModal callback registered before the click that opens
 * it; callbacks nest when one dialog opens another. Messages shown to the operator collect in
 * program.log() and are compared after the dialog closes. program.log().answers supplies the
 * replies to confirmation questions. Widgets are found by object name with child<T>.
 */
#include "app/main_window.h"
#include "db/query.h"
#include "db/transaction.h"
#include "goods/item_list_box.h"
#include "support/program.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"
#include "widgets/function_page.h"
#include "widgets/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The message shown after every successful save; log entries are compared against it.
const QString saved = u"恭喜您，数据保存成功！"_s;

void doubleClickRow(DataGrid* grid, int shownRow)
{
    // Clicks first and then double-clicks the centre of the row's first cell. The point is in
    // viewport coordinates, and shownRow is a displayed row, not a model row.
    QTableView* view = grid->view();
    const QPoint cell = view->visualRect(view->model()->index(shownRow, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

void type(QWidget* editor, const QString& number, const QString& name, int category)
{
    // The category is picked by combo index, not by id.
    child<QLineEdit>(editor, u"NumberEdit"_s)->setText(number);
    child<QLineEdit>(editor, u"NameEdit"_s)->setText(name);
    child<QComboBox>(editor, u"CategoryBox"_s)->setCurrentIndex(category);
}

QStringList numbersShown(DataGrid* grid)
{
    // Reads the displayed text of the first column in shown order, so sorting and filtering are
    // visible in the result.
    QStringList numbers;
    for (int r = 0; r < grid->rowCount(); ++r)
        numbers << grid->shownText(r, 0);
    return numbers;
}

} // namespace

class GoodsScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longListSortsAndSumsEveryItem()
    {
        TempStore store;
        // Numbers are zero-padded to five digits so text order equals numeric order. Odd i go to
        // category 1 and even i to 2, and each item has stock 2.
        const int items = 1200; // more than the grid reads when a list opens
        {
            db::Transaction transaction;
            for (int i = 0; i < items; ++i)
                db::exec(u"insert into t_item(fnumber, fname, fitemtypeid, fqty) values (?,?,?,?)"_s,
                         {u"N%1"_s.arg(i, 5, 10, QChar(u'0')), u"货%1"_s.arg(i), i % 2 ? 1 : 2, 2});
            transaction.commit();
        }
        ItemListBox list(u"DBGridEh8"_s,
                         {{u"fnumber"_s, u"商品编号"_s, 90}, {u"fqty"_s, u"库存数量"_s, 70, {}, true}});
        list.search(goods::SearchField::Number, {});
        // Every row is loaded, not only the first batch.
        QCOMPARE(list.grid()->rowCount(), items);
        list.grid()->selectRow(3);
        list.grid()->clickTitle(0);
        // After one title click the highest number, N01199, is shown first, in descending order.
        QCOMPARE(list.grid()->shownText(0, 0), u"N%1"_s.arg(items - 1, 5, 10, QChar(u'0')));
        QVERIFY(list.grid()->sortDescending());
        // The selection follows the row it was on (N00003) rather than staying at shown row 3.
        QCOMPARE(list.grid()->currentValue(u"fnumber"_s).toString(), u"N00003"_s);
        // The footer of the stock column sums all rows: 2 × 1200 = 2400.
        QCOMPARE(list.grid()->footerTexts().value(1), QString::number(2 * items));

        // A category click shows only the category's items, in item number order.
        list.showCategory(u"默认类别"_s);
        // Only the odd-numbered half is shown (600 rows), starting at N00001.
        QCOMPARE(list.grid()->rowCount(), items / 2);
        QCOMPARE(list.grid()->shownText(0, 0), u"N00001"_s);
    }

    // An edit writes back exactly what the operator did not touch; the stock is never rewritten; a long
    // category name does not stretch the editor off the screen; typed numbers are read full-width.
    void itemEditorKeepsWhatWasNotTouched()
    {
        Program program;
        program.logInAsAdmin();
        // A category name 2000 characters long tests that the editor's width stays bounded.
        db::exec(u"insert into t_itemtype(fname) values (?)"_s, {QString(2000, u'类')});
        db::exec(u"insert into t_item(fnumber, fname, fitemtypeid, fqty, fsaleprice, finprice, fma) "
                 u"values ('A01', '散装米', 2, 8.5, 1.125, 0.3333333, '6901')"_s);
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton4"_s));
        QWidget* page = program.mainWindow()->page(u"goods"_s);
        QStringList seen;
        int width = 0;
        whenModal([&](QWidget* editor) {
            width = editor->sizeHint().width();
            screenshot(editor, u"item_editor_long_category"_s);
            // The combo still holds the full name; only the layout is limited.
            QCOMPARE(child<QComboBox>(editor, u"CategoryBox"_s)->currentText().size(), 2000);
            auto* qty = child<NumberField>(editor, u"QtyEdit"_s);
            QCOMPARE(qty->text(), u"8.5"_s);
            // Stock is shown but cannot be typed into.
            QVERIFY(qty->isReadOnly());
            QCOMPARE(child<NumberField>(editor, u"SalePriceEdit"_s)->text(), u"1.125"_s);
            child<QLineEdit>(editor, u"NameEdit"_s)->setText(u"散装大米"_s);
            // A sale of 1.5 posts while the editor is open.
            db::exec(u"update t_item set fqty = fqty - 1.5"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            seen = program.log().texts();
        });
        // This button opens the editor on the current row.
        child<QToolButton>(page, u"SpeedButton43"_s)->click();
        QVERIFY2(width <= 1024, qPrintable(QString::number(width)));
        QCOMPARE(seen, QStringList{saved});
        // Name changed, stock 8.5 - 1.5 = 7.0, prices and category as stored: the untouched values
        // were written back exactly.
        QCOMPARE(
            db::select(u"select fname, fqty, fsaleprice, finprice, fitemtypeid from t_item"_s).rows.value(0),
            (QVariantList{u"散装大米"_s, 7.0, 1.125, 0.3333333, 2}));

        // What is not a number is refused naming the field, and nothing is saved; full-width digits
        // are read as the input method means them.
        program.log().clear();
        whenModal([&](QWidget* editor) {
            auto* price = child<NumberField>(editor, u"SalePriceEdit"_s);
            // Text with a trailing non-digit is refused as not a number, and the editor stays
            // open.
            price->setText(u"１２.５元"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            QVERIFY(editor->isVisible());
            // A negative price is refused with the allowed range named.
            price->setText(u"-1"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            price->setText(u"１２.５"_s);
            // The full-width barcode is stored as the ASCII digits "69018".
            child<QLineEdit>(editor, u"BarcodeEdit"_s)->setText(u"６９０１８"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton43"_s)->click();
        QCOMPARE(program.log().texts(),
                 (QStringList{u"输入不合法，参考售价必须是数字！"_s,
                              u"输入不合法，参考售价必须在0到1000000000之间！"_s, saved}));
        // Only the accepted third save reached the table; stock is still 7.0.
        QCOMPARE(db::select(u"select fsaleprice, fma, fqty from t_item"_s).rows.value(0),
                 (QVariantList{12.5, u"69018"_s, 7.0}));
    }

    void addEditAndDeleteItemsOnTheGoodsTab()
    {
        Program program;
        program.logInAsAdmin();
        db::exec(u"insert into t_itemtype(fname) values ('饮料')"_s);
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton4"_s));
        QWidget* page = program.mainWindow()->page(u"goods"_s);
        auto* grid = child<DataGrid>(page, u"DBGridEh8"_s);
        auto* tree = child<QTreeWidget>(page, u"TreeView1"_s);
        QCOMPARE(tree->topLevelItem(0)->text(0), u"所有类别"_s);
        // The two children are the default category and 饮料.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QVERIFY(tree->topLevelItem(0)->isExpanded());

        // Editing with an empty grid is refused with a message instead of opening the editor.
        child<QToolButton>(page, u"SpeedButton43"_s)->click();
        QCOMPARE(program.log().texts(), QStringList{u"没有显示的记录！"_s});
        program.log().clear();

        // Adding: the editor stays open for the next item; a used number is refused with the values kept.
        QStringList seen;
        whenModal([&](QWidget* editor) {
            QCOMPARE(editor->objectName(), u"TForm40"_s);
            type(editor, u"A01"_s, u"可乐"_s, 0);
            child<QComboBox>(editor, u"ColorBox"_s)->setCurrentText(u"红"_s);
            child<QCheckBox>(editor, u"PointsCheck"_s)->setChecked(true);
            child<NumberField>(editor, u"QtyEdit"_s)->setValue(5);
            screenshot(editor, u"item_editor_ins"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            QVERIFY(editor->isVisible());
            // After an insert the editor clears the number and category for the next item.
            QCOMPARE(child<QLineEdit>(editor, u"NumberEdit"_s)->text(), QString());
            QCOMPARE(child<QComboBox>(editor, u"CategoryBox"_s)->currentText(), QString());
            // The color just saved is now offered first in the color list.
            QCOMPARE(child<QComboBox>(editor, u"ColorBox"_s)->findText(u"红"_s), 0);
            // " A01" is refused as taken after trimming, and the typed values stay in the fields.
            type(editor, u" A01"_s, u"雪碧"_s, 1);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            QCOMPARE(child<QLineEdit>(editor, u"NameEdit"_s)->text(), u"雪碧"_s);
            // The proposal takes the category chosen in the list before the item is saved.
            child<QComboBox>(editor, u"KuanhaoBox"_s)->setCurrentText(u"B7"_s);
            // Category index 1 is 饮料 and kuanhao is B7, so the proposal becomes "2B7"; seen is
            // read before the next save, so it holds only two messages.
            child<QPushButton>(editor, u"ProposeButton"_s)->click();
            seen = program.log().texts();
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            child<QPushButton>(editor, u"CloseButton"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton42"_s)->click();
        QCOMPARE(seen, (QStringList{saved, u"您输入的商品编号中已经存在，请重新输入！"_s}));
        QCOMPARE(numbersShown(grid), (QStringList{u"A01"_s, u"2B7"_s}));
        // The stock footer shows 5, the quantity typed for A01; the second item had none.
        QCOMPARE(grid->footerTexts().value(6), u"5"_s);
        screenshot(program.mainWindow(), u"goods_tab"_s);

        // Editing by double-click closes the editor after the save.
        program.log().clear();
        bool closed = false;
        whenModal([&](QWidget* editor) {
            QCOMPARE(child<QLineEdit>(editor, u"NumberEdit"_s)->text(), u"2B7"_s);
            QCOMPARE(child<QComboBox>(editor, u"CategoryBox"_s)->currentText(), u"饮料"_s);
            screenshot(editor, u"item_editor_edit"_s);
            // "a01" clashes with A01 regardless of case and is refused.
            child<QLineEdit>(editor, u"NumberEdit"_s)->setText(u"a01"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            child<QLineEdit>(editor, u"NumberEdit"_s)->setText(u"B7"_s);
            child<QPushButton>(editor, u"SaveButton"_s)->click();
            // An edit save closes the editor; the close button is only a fallback so a failing run
            // does not hang.
            closed = !editor->isVisible();
            if (!closed)
                child<QPushButton>(editor, u"CloseButton"_s)->click();
        });
        doubleClickRow(grid, 1);
        QVERIFY(closed);
        QCOMPARE(program.log().texts(), (QStringList{u"您输入的商品编号中已经存在，请重新输入！"_s, saved}));
        QCOMPARE(numbersShown(grid), (QStringList{u"A01"_s, u"B7"_s}));

        // The tree lists a category's items ordered by number.
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        // setCurrentItem does not emit itemClicked, so the click signal is sent by hand.
        Q_EMIT tree->itemClicked(tree->currentItem(), 0);
        QCOMPARE(numbersShown(grid), QStringList{u"B7"_s});

        // Deleting asks first; No keeps the item.
        program.log().clear();
        // The first deletion is answered No and the second Yes.
        program.log().answers = {false, true};
        child<QToolButton>(page, u"SpeedButton44"_s)->click();
        QCOMPARE(db::scalar(u"select count(*) from t_item"_s).toInt(), 2);
        // The current row is B7, the only item shown in the filtered list.
        child<QToolButton>(page, u"SpeedButton44"_s)->click();
        QCOMPARE(program.log().texts(),
                 (QStringList{u"您确定要删除该条记录吗?"_s, u"您确定要删除该条记录吗?"_s}));
        QCOMPARE(db::scalar(u"select count(*) from t_item where fnumber='B7'"_s).toInt(), 0);
    }

    void categoryListAddsOneAfterAnother()
    {
        Program program;
        program.logInAsAdmin();
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton4"_s));
        QWidget* page = program.mainWindow()->page(u"goods"_s);
        whenModal([&](QWidget* list) {
            QCOMPARE(list->objectName(), u"TForm41"_s);
            whenModal([&](QWidget* editor) {
                QCOMPARE(editor->objectName(), u"TForm15"_s);
                // Saving with an empty name is refused; 食品 is then saved twice, since duplicate
                // names are allowed and the editor stays open between saves.
                child<QPushButton>(editor, u"SaveButton"_s)->click();
                child<QLineEdit>(editor, u"NameEdit"_s)->setText(u"食品"_s);
                child<QPushButton>(editor, u"SaveButton"_s)->click();
                child<QLineEdit>(editor, u"NameEdit"_s)->setText(u"食品"_s);
                child<QPushButton>(editor, u"SaveButton"_s)->click();
                child<QPushButton>(editor, u"CloseButton"_s)->click();
            });
            child<QPushButton>(list, u"bsSkinButton1"_s)->click();
            // Default category plus the two 食品 rows.
            QCOMPARE(child<DataGrid>(list, u"DBGridEh1"_s)->rowCount(), 3);
            child<QPushButton>(list, u"bsSkinButton4"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton45"_s)->click();
        QCOMPARE(program.log().texts(), (QStringList{u"请输入商品类别名称！"_s, saved, saved}));
        QCOMPARE(db::scalar(u"select count(*) from t_itemtype where fname='食品'"_s).toInt(), 2);
    }

    void specialPriceThroughTheChooserWithANewItem()
    {
        Program program;
        program.logInAsAdmin();
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton4"_s));
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton25"_s));
        QWidget* page = program.mainWindow()->page(u"special"_s);
        QStringList refusals;
        whenModal([&](QWidget* entry) {
            QCOMPARE(entry->objectName(), u"TForm50"_s);
            auto* ok = child<QPushButton>(entry, u"bsSkinButton1"_s);
            // OK before any item is chosen gives the "no item chosen" refusal.
            ok->click();
            whenModal([&](QWidget* chooser) {
                QCOMPARE(chooser->objectName(), u"TForm6"_s);
                QCOMPARE(child<QLabel>(chooser, u"Label2"_s)->text(), u"tejia"_s);
                auto* grid = child<DataGrid>(chooser, u"DBGridEh1"_s);
                QCOMPARE(grid->rowCount(), 0);
                QVERIFY(child<QTreeWidget>(chooser, u"TreeView1"_s)->topLevelItem(0)->isExpanded());
                // A double click on the empty list says so and keeps the chooser open.
                const qsizetype told = program.log().boxes.size();
                QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
                QCOMPARE(program.log().boxes.size(), told + 1);
                QCOMPARE(program.log().last(), u"没有显示的记录！"_s);
                // The box is dropped from the log, so the refusals compared later do not include
                // it.
                program.log().boxes.removeLast();
                QVERIFY(chooser->isVisible());
                whenModal([&](QWidget* editor) {
                    type(editor, u"T1"_s, u"薯片"_s, 0);
                    child<NumberField>(editor, u"SalePriceEdit"_s)->setValue(1234.5);
                    child<QPushButton>(editor, u"SaveButton"_s)->click();
                    child<QPushButton>(editor, u"CloseButton"_s)->click();
                });
                child<QPushButton>(chooser, u"AddItemButton"_s)->click();
                // The chooser's own list waits for its next search.
                QCOMPARE(grid->rowCount(), 0);
                child<QPushButton>(chooser, u"SearchButton"_s)->click();
                QCOMPARE(grid->rowCount(), 1);
                doubleClickRow(grid, 0);
            });
            child<QPushButton>(entry, u"ChooseButton"_s)->click();
            QCOMPARE(child<QLabel>(entry, u"bsSkinLabel1"_s)->text(), u"T1"_s);
            // The entry shows the item's sale price with grouping and two decimals.
            QCOMPARE(child<QLabel>(entry, u"bsSkinLabel3"_s)->text(), u"1,234.50"_s);
            // The special price is still unset here, so this OK is refused as not greater than
            // zero.
            ok->click();
            child<NumberField>(entry, u"bsSkinNumericEdit1"_s)->setValue(9.9);
            // An end date long past is accepted; no date check blocks the save.
            child<QDateEdit>(entry, u"DateEdit2"_s)->setDate(QDate(2020, 1, 1));
            screenshot(entry, u"special_price_entry"_s);
            // Read before the final OK; the saved message in it comes from the item editor.
            refusals = program.log().texts();
            ok->click();
        });
        child<QToolButton>(page, u"SpeedButton89"_s)->click();
        QCOMPARE(refusals, (QStringList{u"您还未选择商品，请先选择商品！"_s, saved,
                                        u"输入不合法，特价必须大于零！"_s}));
        auto* grid = child<DataGrid>(page, u"DBGridEh26"_s);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->currentValue(u"fdate2"_s).toString(), u"2020-01-01"_s);
        // The goods tab was searched again when the editor closed.
        QCOMPARE(child<DataGrid>(program.mainWindow()->page(u"goods"_s), u"DBGridEh8"_s)->rowCount(), 1);

        program.log().clear();
        whenModal([&](QWidget* entry) {
            whenModal([&](QWidget* chooser) { doubleClickRow(child<DataGrid>(chooser, u"DBGridEh1"_s), 0); });
            child<QPushButton>(entry, u"ChooseButton"_s)->click();
            child<NumberField>(entry, u"bsSkinNumericEdit1"_s)->setValue(5);
            child<QPushButton>(entry, u"bsSkinButton1"_s)->click();
            child<QPushButton>(entry, u"bsSkinButton2"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton89"_s)->click();
        // The item already has a record, so the second entry is refused and only that message is
        // logged.
        QCOMPARE(program.log().texts(), QStringList{u"该商品已经存在特价记录，不能再添加！"_s});
        screenshot(program.mainWindow(), u"special_tab"_s);
    }
};

QTEST_MAIN(GoodsScreensTest)
#include "tst_goods_screens.moc"
