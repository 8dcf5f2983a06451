/*
 * Drives the purchase, supplier, stock-adjustment and current-stock screens of a `Program` logged
 * in as admin, through their real widgets, and checks the results both on screen and in the
 * database. Each test seeds items with `addItem` and opens a page with `runFunction`. Before the
 * click that opens a modal form, it queues a `whenModal` handler, and that handler works the form.
 * Nested handlers do the same for choosers and line editors. Messages the program shows are read
 * back from `program.log()`. They are usually copied into `seen` just before the closing click, so
 * messages after it are checked on their own. Export buttons are checked through
 * `setSaveFileChooser`, which `cleanup` resets.
 */
#include "app/main_window.h"
#include "db/query.h"
#include "output/list_output_dialog.h"
#include "support/program.h"
#include "widgets/data_grid.h"
#include "widgets/function_page.h"
#include "widgets/number_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The message expected in the log after each successful save on the supplier and adjustment
// screens; it is compared as exact text.
const QString saved = u"恭喜您，数据保存成功！"_s;

// Clicks, then double-clicks, the centre of column 0 of the given view row, so the row is made
// current before the double-click acts on it.
void doubleClickRow(DataGrid* grid, int shownRow)
{
    QTableView* view = grid->view();
    const QPoint cell = view->visualRect(view->model()->index(shownRow, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

// Sets the text, then presses Return, so the field's Return handling runs the lookup as a typist
// or scanner would.
void enterCode(QLineEdit* field, const QString& code)
{
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
}

// Inserts an item of type 1 with sale price 10, name 商品+number and fma 69+number, then looks up
// its fid by fnumber. Numbers must differ within a test, or the lookup may return another row.
// Example: addItem("A1", 2, 4) gives fqty 2 and finprice 4.
qint64 addItem(const QString& number, double stock, double inPrice)
{
    db::exec(
        u"insert into t_item(fnumber,fname,fitemtypeid,fma,finprice,fsaleprice,fqty) values (?,?,1,?,?,10,?)"_s,
        {number, u"商品"_s + number, u"69"_s + number, inPrice, stock});
    return db::scalar(u"select fid from t_item where fnumber=?"_s, {number}).toLongLong();
}

// Reads fqty directly from t_item, so the checks see what the screens wrote rather than what the
// grids show.
double stockOf(qint64 item)
{
    return db::scalar(u"select fqty from t_item where fid=?"_s, {item}).toDouble();
}

// The main window at the size the shop's counter screen has.
void showAt1024(Program& program)
{
    program.mainWindow()->showNormal();
    program.mainWindow()->resize(1024, 768);
}

} // namespace

class StockScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function. The save-file lambdas capture locals by reference, so the
    // chooser must be cleared before those locals go out of scope.
    void cleanup() { setSaveFileChooser({}); }

    void deliveryEntryThroughCodesChooserAndLineEditor()
    {
        Program program;
        program.logInAsAdmin();
        showAt1024(program);
        // Starting stock is A1 at 2 with in-price 4 and A2 at 0 with in-price 6.
        const qint64 cola = addItem(u"A1"_s, 2, 4);
        const qint64 tea = addItem(u"A2"_s, 0, 6);
        db::exec(u"insert into t_supper(fname) values ('甲商行'), ('乙商行')"_s);
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton5"_s));
        QWidget* page = program.mainWindow()->page(u"purchase"_s);
        auto* list = child<DataGrid>(page, u"DBGridEh9"_s);
        // The purchase list starts empty, so every row counted later comes from this test's entry.
        QCOMPARE(list->rowCount(), 0);

        QStringList seen;
        // Queued before SpeedButton46 opens the delivery entry form; all work on that form happens
        // inside this handler.
        whenModal([&](QWidget* entry) {
            QCOMPARE(entry->objectName(), u"TForm8"_s);
            auto* code = child<QLineEdit>(entry, u"bsSkinEdit2"_s);
            auto* lines = child<DataGrid>(entry, u"DBGridEh1"_s);
            auto* supplier = child<QComboBox>(entry, u"bsSkinComboBox1"_s);
            QCOMPARE(supplier->count(), 2);
            enterCode(code, u"A1"_s);
            // Entering A1 twice adds two separate lines rather than raising one line's quantity,
            // and the code field keeps its text.
            enterCode(code, u"A1"_s);
            QCOMPARE(code->text(), u"A1"_s);
            QCOMPARE(lines->rowCount(), 2);
            // Queued before bsSkinButton1 opens the item chooser; double-clicking the row that
            // shows A2 adds it as a third line.
            whenModal([&](QWidget* chooser) {
                QCOMPARE(child<QLabel>(chooser, u"Label2"_s)->text(), u"jinhuo"_s);
                auto* grid = child<DataGrid>(chooser, u"DBGridEh1"_s);
                for (int r = 0; r < grid->rowCount(); ++r)
                    if (grid->shownText(r, 0) == u"A2"_s)
                        doubleClickRow(grid, r);
            });
            child<QPushButton>(entry, u"bsSkinButton1"_s)->click();
            QCOMPARE(lines->rowCount(), 3);

            // The second A1 line gets a new quantity and price.
            lines->selectRow(1);
            // Opened by bsSkinButton6 on the selected line. A quantity of 0 is refused and the
            // editor stays open, which logs the first message in seen. The full-width １２ must then
            // be taken as 12.
            whenModal([&](QWidget* editor) {
                QCOMPARE(editor->objectName(), u"TForm45"_s);
                QCOMPARE(child<QLabel>(editor, u"NumberLabel"_s)->text(), u"A1"_s);
                auto* qty = child<NumberField>(editor, u"bsSkinNumericEdit1"_s);
                auto* price = child<NumberField>(editor, u"bsSkinNumericEdit2"_s);
                qty->setText(u"0"_s);
                child<QPushButton>(editor, u"bsSkinButton4"_s)->click();
                QVERIFY(editor->isVisible());
                qty->setText(u"１２"_s);
                price->setText(u"3.5"_s);
                screenshot(editor, u"line_editor"_s);
                child<QPushButton>(editor, u"bsSkinButton4"_s)->click();
            });
            child<QPushButton>(entry, u"bsSkinButton6"_s)->click();
            // The column 2 footer sums the quantities: A1 at 1, plus A1 at 12, plus A2 at 1, makes
            // 14.
            QCOMPARE(lines->footerTexts().value(2).toDouble(), 14.0);

            // Saving before a batch number exists logs the second message in seen. After
            // bsSkinButton2, bsSkinEdit1 holds 12 characters.
            child<QPushButton>(entry, u"bsSkinButton3"_s)->click();
            child<QPushButton>(entry, u"bsSkinButton2"_s)->click();
            QCOMPARE(child<QLineEdit>(entry, u"bsSkinEdit1"_s)->text().size(), 12);
            supplier->setCurrentText(u"乙商行"_s);
            child<QPlainTextEdit>(entry, u"bsSkinMemo1"_s)->setPlainText(u"月初补货"_s);
            screenshot(entry, u"delivery_entry"_s);
            // Taken before the final save, so the success message is checked separately through
            // log().last().
            seen = program.log().texts();
            child<QPushButton>(entry, u"bsSkinButton3"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton46"_s)->click();
        QCOMPARE(seen, (QStringList{u"数量输入不合法！"_s, u"请输入进货批次和供应商！"_s}));
        QCOMPARE(program.log().last(), u"恭喜您，本次进货成功！"_s);
        // Cola ends at 2 + 1 + 12 = 15 and tea at 0 + 1 = 1. The edited price 3.5 becomes cola's
        // in-price, and t_temp_in must be empty after a successful save.
        QCOMPARE(stockOf(cola), 15.0);
        QCOMPARE(stockOf(tea), 1.0);
        QCOMPARE(db::scalar(u"select finprice from t_item where fid=?"_s, {cola}).toDouble(), 3.5);
        QCOMPARE(db::scalar(u"select count(*) from t_temp_in"_s).toInt(), 0);
        // Today's rows show at once.
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->currentValue(u"fsupname"_s).toString(), u"乙商行"_s);
        screenshot(program.mainWindow(), u"purchase_tab"_s);

        // Deleting a row lowers the stock again; a cancelled entry leaves nothing behind.
        program.log().clear();
        // The first delete confirmation is answered no, so the grid keeps 3 rows; the second click
        // goes through and removes one row.
        program.log().answers = {false};
        child<QToolButton>(page, u"SpeedButton51"_s)->click();
        QCOMPARE(list->rowCount(), 3);
        list->selectRow(0);
        // The expected stock drop is read from the deleted row's own fqty, and its item is found
        // through t_in, so the check holds whichever row sorts first.
        const double removed = list->currentValue(u"fqty"_s).toDouble();
        const qint64 item =
            db::scalar(u"select fitemid from t_in where fid=?"_s, {list->currentValue(u"fid"_s)})
                .toLongLong();
        const double before = stockOf(item);
        child<QToolButton>(page, u"SpeedButton51"_s)->click();
        QCOMPARE(program.log().texts(),
                 (QStringList{u"您确定要删除该条记录吗?"_s, u"您确定要删除该条记录吗?"_s}));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(stockOf(item), before - removed);

        const double teaBefore = stockOf(tea);
        // A2 is entered and the form is left through bsSkinButton4; afterwards no temporary lines
        // may remain and tea's stock must be unchanged.
        whenModal([&](QWidget* entry) {
            enterCode(child<QLineEdit>(entry, u"bsSkinEdit2"_s), u"A2"_s);
            child<QPushButton>(entry, u"bsSkinButton4"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton46"_s)->click();
        QCOMPARE(db::scalar(u"select count(*) from t_temp_in"_s).toInt(), 0);
        QCOMPARE(stockOf(tea), teaBefore);

        QString exportName;
        // Records the offered file name and returns an empty one; only the default name the screen
        // offers is checked.
        setSaveFileChooser([&](const QString& offered) {
            exportName = offered;
            return QString();
        });
        child<QToolButton>(page, u"SpeedButton48"_s)->click();
        QCOMPARE(exportName, u"采购进货明细表"_s);
    }

    void suppliersAddOneAfterAnotherAndChange()
    {
        Program program;
        program.logInAsAdmin();
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton5"_s));
        QWidget* page = program.mainWindow()->page(u"purchase"_s);
        QStringList seen;
        QString exportName;
        // bsSkinButton5 and bsSkinButton3 are clicked while the grid is empty, and each logs the
        // no-records message; these are the first two entries of seen. bsSkinButton1 then opens
        // the editor.
        whenModal([&](QWidget* suppliers) {
            QCOMPARE(suppliers->objectName(), u"TForm20"_s);
            auto* grid = child<DataGrid>(suppliers, u"DBGridEh5"_s);
            child<QPushButton>(suppliers, u"bsSkinButton5"_s)->click();
            child<QPushButton>(suppliers, u"bsSkinButton3"_s)->click();
            whenModal([&](QWidget* editor) {
                QCOMPARE(editor->objectName(), u"TForm7"_s);
                auto* name = child<QLineEdit>(editor, u"bsSkinDBEdit1"_s);
                // Saving with an empty name logs the name prompt. A valid save keeps the editor
                // open and clears the name, so two suppliers are added in one visit, giving two
                // saved messages.
                child<QPushButton>(editor, u"bsSkinButton1"_s)->click();
                name->setText(u"甲'商行"_s);
                child<QLineEdit>(editor, u"bsSkinDBEdit3"_s)->setText(u"0571-88886666"_s);
                screenshot(editor, u"supplier_editor"_s);
                child<QPushButton>(editor, u"bsSkinButton1"_s)->click();
                QVERIFY(editor->isVisible());
                QCOMPARE(name->text(), QString());
                name->setText(u"乙商行"_s);
                child<QPushButton>(editor, u"bsSkinButton1"_s)->click();
                child<QPushButton>(editor, u"bsSkinButton2"_s)->click();
            });
            child<QPushButton>(suppliers, u"bsSkinButton1"_s)->click();
            QCOMPARE(grid->rowCount(), 2);
            grid->selectRow(0);
            // Queued for the editor that the double-click on row 0 opens. It must show the phone
            // number saved earlier, and its save logs the third saved message.
            whenModal([&](QWidget* editor) {
                QCOMPARE(child<QLineEdit>(editor, u"bsSkinDBEdit3"_s)->text(), u"0571-88886666"_s);
                child<QLineEdit>(editor, u"bsSkinDBEdit2"_s)->setText(u"王经理"_s);
                child<QPushButton>(editor, u"bsSkinButton1"_s)->click();
            });
            doubleClickRow(grid, 0);
            QCOMPARE(grid->currentValue(u"flianxiren"_s).toString(), u"王经理"_s);
            screenshot(suppliers, u"supplier_list"_s);
            setSaveFileChooser([&](const QString& offered) {
                exportName = offered;
                return QString();
            });
            // Clicked again now that the grid has rows, the same button offers the export name
            // instead of logging the no-records message.
            child<QPushButton>(suppliers, u"bsSkinButton5"_s)->click();
            seen = program.log().texts();
            child<QPushButton>(suppliers, u"bsSkinButton4"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton52"_s)->click();
        QCOMPARE(seen, (QStringList{u"没有显示的记录！"_s, u"没有显示的记录！"_s, u"请输入供应商名称！"_s,
                                    saved, saved, saved}));
        // The apostrophe in the name must come back from the database unchanged.
        QCOMPARE(db::scalar(u"select fname from t_supper order by fnumber"_s).toString(), u"甲'商行"_s);
        QCOMPARE(exportName, u"供应商档案明细表"_s);
    }

    void adjustmentsAndTheCurrentStock()
    {
        Program program;
        program.logInAsAdmin();
        showAt1024(program);
        // Cola is A1 at 2 with in-price 4; A2 starts at 0.
        const qint64 cola = addItem(u"A1"_s, 2, 4);
        addItem(u"A2"_s, 0, 6);
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton6"_s));
        QWidget* page = program.mainWindow()->page(u"stockchange"_s);
        auto* list = child<DataGrid>(page, u"DBGridEh10"_s);
        QStringList seen;
        whenModal([&](QWidget* entry) {
            QCOMPARE(entry->objectName(), u"TForm12"_s);
            auto* code = child<QLineEdit>(entry, u"bsSkinEdit1"_s);
            auto* reason = child<QComboBox>(entry, u"bsSkinDBComboBox2"_s);
            auto* qty = child<NumberField>(entry, u"bsSkinDBSpinEdit1"_s);
            auto* save = child<QPushButton>(entry, u"bsSkinButton1"_s);
            // 69A1 is not accepted and logs the not-found message first in seen; A1 is then found
            // and fills the name field.
            enterCode(code, u"69A1"_s);
            enterCode(code, u"A1"_s);
            QCOMPARE(child<QLineEdit>(entry, u"bsSkinEdit2"_s)->text(), u"商品A1"_s);
            child<QComboBox>(entry, u"bsSkinDBComboBox1"_s)->setCurrentText(u"出库"_s);
            reason->setCurrentText(u"盘亏（三月盘点）"_s);
            // Quantity 0 is refused with the second message in seen; quantity 5 then saves the
            // out-movement, taking cola to -3 between saves.
            qty->setText(u"0"_s);
            save->click();
            qty->setText(u"5"_s);
            screenshot(entry, u"adjustment_entry"_s);
            save->click();
            // The screen stays open for the next one, with the item cleared and "入库" chosen.
            QVERIFY(entry->isVisible());
            QCOMPARE(code->text(), QString());
            QCOMPARE(child<QComboBox>(entry, u"bsSkinDBComboBox1"_s)->currentText(), u"入库"_s);
            // bsSkinButton3 opens the chooser; row 0 is A1, and picking it refills the code field.
            whenModal([&](QWidget* chooser) {
                QCOMPARE(child<QLabel>(chooser, u"Label2"_s)->text(), u"biandong"_s);
                doubleClickRow(child<DataGrid>(chooser, u"DBGridEh1"_s), 0);
            });
            child<QPushButton>(entry, u"bsSkinButton3"_s)->click();
            QCOMPARE(code->text(), u"A1"_s);
            // Reason index 1 with quantity 4 saves the in-movement and logs the second saved
            // message.
            reason->setCurrentIndex(1);
            qty->setText(u"4"_s);
            save->click();
            seen = program.log().texts();
            child<QPushButton>(entry, u"bsSkinButton2"_s)->click();
        });
        child<QToolButton>(page, u"SpeedButton54"_s)->click();
        QCOMPARE(seen, (QStringList{u"您输入的商品代码或条码都不正确，找不到匹配的记录，请重新输入！"_s,
                                    u"数量输入不合法！"_s, saved, saved}));
        // There is one row per saved movement, and the out row keeps the chosen reason text as its
        // memo.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(db::scalar(u"select fmemo from t_biandong where ftype='出库'"_s).toString(),
                 u"盘亏（三月盘点）"_s);
        // 2, then out 5, then in 4.
        QCOMPARE(stockOf(cola), 1.0);
        screenshot(program.mainWindow(), u"adjustment_tab"_s);

        // The current stock: fincount refreshed, "<" 1 on the name lists the items at 0 or below.
        db::exec(u"update t_item set fincount=0"_s);
        // Zeroing fincount first shows that opening the stock page recomputes it. For cola, stock
        // 1 times in-price 4 gives 4.
        QVERIFY(program.mainWindow()->runFunction(u"bsSkinButton7"_s));
        QWidget* stockTab = program.mainWindow()->page(u"stock"_s);
        auto* grid = child<DataGrid>(stockTab, u"DBGridEh11"_s);
        QCOMPARE(db::scalar(u"select fincount from t_item where fid=?"_s, {cola}).toDouble(),
                 stockOf(cola) * 4);
        // 销售合计 and 成本合计 read as money: two decimals, right-aligned, in the rows and the footer.
        const QRegularExpression money(u"^-?\\d+\\.\\d{2}$"_s);
        // The money pattern needs exactly two decimals and no thousands separator: -12.00 matches,
        // while 1,234.50 and 3.5 do not. The grid must have rows for the row loop to check
        // anything.
        QVERIFY(grid->rowCount() > 0);
        for (int column : {8, 10}) {
            for (int r = 0; r < grid->rowCount(); ++r)
                QVERIFY2(money.match(grid->shownText(r, column)).hasMatch(),
                         qPrintable(grid->shownText(r, column)));
            QVERIFY2(money.match(grid->footerTexts().value(column)).hasMatch(),
                     qPrintable(grid->footerTexts().value(column)));
            // Alignment is checked on row 0 only, read from the model's TextAlignmentRole.
            const QVariant alignment = grid->view()->model()->index(0, column).data(Qt::TextAlignmentRole);
            QVERIFY(alignment.value<Qt::Alignment>() & Qt::AlignRight);
        }
        QCOMPARE(child<QTreeWidget>(stockTab, u"TreeView2"_s)->topLevelItem(0)->text(0), u"所有类别"_s);
        // Filter "stock < 1": A1 at 1 is left out and A2 at 0 is listed.
        child<QComboBox>(stockTab, u"ComboBox5"_s)->setCurrentText(u"<"_s);
        child<NumberField>(stockTab, u"bsSkinNumericEdit1"_s)->setText(u"1"_s);
        child<QComboBox>(stockTab, u"ComboBox10"_s)->setCurrentText(u"商品名称"_s);
        child<QToolButton>(stockTab, u"SpeedButton65"_s)->click();
        QStringList low;
        for (int r = 0; r < grid->rowCount(); ++r)
            low << grid->table().value(r, u"fnumber"_s).toString();
        // Sorting makes the comparison independent of grid order.
        low.sort();
        QCOMPARE(low, QStringList{u"A2"_s});
        QString exportName;
        setSaveFileChooser([&](const QString& offered) {
            exportName = offered;
            return QString();
        });
        child<QToolButton>(stockTab, u"SpeedButton64"_s)->click();
        QCOMPARE(exportName, u"即时库存明细表"_s);
        screenshot(program.mainWindow(), u"stock_tab"_s);
    }
};

QTEST_MAIN(StockScreensTest)
#include "tst_stock_screens.moc"
