/*
 * Tests the goods module's rules against a temporary store: the order in which an item save is
 * refused, uniqueness of numbers and barcodes (including full-width input), price checks, and
 * edits that must not overwrite stock. They also cover category deletion and renaming, list and
 * search queries, number proposals, pick lists and special prices. Each test builds a TempStore
 * before touching the database. The anonymous-namespace helpers insert fixtures and stop the whole
 * run with qFatal if a fixture is refused. Data-driven tests pair a _data slot that adds rows with
 * a slot of the same name that reads them through QFETCH.
 */
#include "db/query.h"
#include "db/text_format.h"
#include "goods/categories.h"
#include "goods/items.h"
#include "goods/special_prices.h"
#include "support/temp_store.h"

#include <QTest>

using namespace Qt::StringLiterals;
using goods::EditMode;
using goods::Item;

namespace {

qint64 addCategory(const QString& name)
{
    // An id of 0 asks saveCategory to insert and fill the id in; categoryNeedsAName shows that a
    // non-zero id renames that category instead.
    qint64 id = 0;
    const Outcome outcome = goods::saveCategory(id, name);
    if (!outcome.ok)
        qFatal("category refused");
    return id;
}

// Builds an unsaved item; the default category 1 is accepted by saveItem in a fresh store
// throughout these tests.
Item itemOf(const QString& number, qint64 category = 1, const QString& name = u"可乐"_s)
{
    Item item;
    item.number = number;
    item.name = name;
    item.categoryId = category;
    return item;
}

qint64 addItem(const QString& number, qint64 category = 1, const QString& name = u"可乐"_s)
{
    Item item = itemOf(number, category, name);
    const Outcome outcome = goods::saveItem(item, EditMode::Insert);
    if (!outcome.ok)
        qFatal("item refused: %s", qPrintable(outcome.message));
    // On insert, saveItem writes the new row's id back into the item passed by reference.
    return item.id;
}

QStringList column(const db::Table& table, const QString& field)
{
    // Values come out in the query's row order, so comparing the list also checks the ordering.
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.value(r, field).toString();
    return values;
}

} // namespace

class GoodsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row trips a different check, and the rows show the order of checks. "nothing typed"
    // fails every field but gets the number message. "no name" also lacks a category but gets the
    // name message, so the number is checked before the name and the name before the category.
    void saveRefusesInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing typed") << u""_s << u""_s << qint64(0) << goods::numberMissingText;
        QTest::newRow("blank number") << u"   "_s << u"可乐"_s << qint64(1) << goods::numberMissingText;
        QTest::newRow("no name") << u"B01"_s << u" "_s << qint64(0) << goods::nameMissingText;
        QTest::newRow("no category") << u"B01"_s << u"可乐"_s << qint64(0) << goods::categoryMissingText;
        // Category 99 does not exist in the store, so a dangling id is treated like no category.
        QTest::newRow("category gone") << u"B01"_s << u"可乐"_s << qint64(99) << goods::categoryMissingText;
        QTest::newRow("same number") << u"A01"_s << u"雪碧"_s << qint64(1) << goods::numberTakenText;
        QTest::newRow("number with blanks") << u" A01 "_s << u"雪碧"_s << qint64(1) << goods::numberTakenText;
        QTest::newRow("number in other case") << u"a01"_s << u"雪碧"_s << qint64(1) << goods::numberTakenText;
        // A quote is stored as typed; the check further down reads the number back.
        QTest::newRow("quote in number") << u"A'01"_s << u"雪碧"_s << qint64(1) << goods::savedText;
    }
    void saveRefusesInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(qint64, category);
        QFETCH(QString, message);
        // A01 is present before every row, so the count is 2 after a save and 1 after a refusal.
        // This proves that a refusal writes nothing.
        TempStore store;
        addItem(u"A01"_s);
        Item item = itemOf(number, category, name);
        const Outcome outcome = goods::saveItem(item, EditMode::Insert);
        QCOMPARE(outcome.message, message);
        // Success is tied to exactly savedText, so any other message must come with ok false.
        QCOMPARE(outcome.ok, message == goods::savedText);
        QCOMPARE(db::scalar(u"select count(*) from t_item"_s).toInt(), outcome.ok ? 2 : 1);
        if (outcome.ok)
            QCOMPARE(goods::itemById(item.id)->number, number);
    }

    void barcodesAreUniqueAndCodesAscii_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        QTest::newRow("same barcode") << u"B01"_s << u"6901"_s << goods::barcodeTakenText;
        // The stored 6901 still matches after trimming and after full-width digits are turned into
        // ASCII.
        QTest::newRow("barcode with blanks") << u"B01"_s << u" 6901 "_s << goods::barcodeTakenText;
        QTest::newRow("barcode typed full-width") << u"B01"_s << u"６９０１"_s << goods::barcodeTakenText;
        QTest::newRow("number typed full-width") << u"Ａ０１"_s << u"6902"_s << goods::numberTakenText;
        // A02 also has no barcode, so an empty barcode never counts as taken.
        QTest::newRow("no barcode twice") << u"B01"_s << QString() << goods::savedText;
        // Both codes are new once made half-width, so this row saves and the stored values are
        // checked below.
        QTest::newRow("new codes full-width") << u"Ｂ０１"_s << u"６９０２"_s << goods::savedText;
    }

    // Two items on one barcode would let the counter sell whichever it finds first; a code typed
    // full-width is kept in ASCII, as a scanner types it.
    void barcodesAreUniqueAndCodesAscii()
    {
        QFETCH(QString, number);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        TempStore store;
        Item first = itemOf(u"A01"_s);
        first.barcode = u"6901"_s;
        QVERIFY(goods::saveItem(first, EditMode::Insert).ok);
        // Gives the "no barcode twice" row an existing item with an empty barcode to meet.
        addItem(u"A02"_s); // without a barcode
        Item item = itemOf(number);
        item.barcode = barcode;
        QCOMPARE(goods::saveItem(item, EditMode::Insert).message, message);
        if (message == goods::savedText) {
            // The stored number and barcode are the half-width forms of what was typed, e.g. "Ｂ０１"
            // becomes "B01".
            QCOMPARE(goods::itemById(item.id)->number, text::halfWidth(number));
            QCOMPARE(goods::itemById(item.id)->barcode, text::halfWidth(barcode));
            // The search takes the text as typed, possibly full-width, and still finds only B01.
            // Searching is therefore matched against the ASCII form too.
            if (!barcode.isEmpty())
                QCOMPARE(column(db::select(goods::searchItems(goods::SearchField::Barcode, barcode)),
                                u"fnumber"_s),
                         QStringList{u"B01"_s});
        }
        // An item keeps its own barcode when it is edited.
        first.name = u"雪碧"_s;
        // first still carries 6901, so the uniqueness check must skip the item's own row.
        QVERIFY(goods::saveItem(first, EditMode::Edit).ok);
    }

    void negativePricesAreRefused_data()
    {
        QTest::addColumn<double>("inPrice");
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<bool>("saved");
        // Zero is accepted for both prices; any value below zero, even -0.01, is refused.
        QTest::newRow("free goods") << 0.0 << 0.0 << true;
        QTest::newRow("negative sale price") << 3.0 << -0.01 << false;
        QTest::newRow("negative purchase price") << -3.0 << 5.0 << false;
    }

    void negativePricesAreRefused()
    {
        QFETCH(double, inPrice);
        QFETCH(double, salePrice);
        QFETCH(bool, saved);
        TempStore store;
        Item item = itemOf(u"A01"_s);
        item.inPrice = inPrice;
        item.salePrice = salePrice;
        QCOMPARE(goods::saveItem(item, EditMode::Insert).message,
                 saved ? goods::savedText : goods::negativePriceText);
        // A refused save leaves the table empty.
        QCOMPARE(db::scalar(u"select count(*) from t_item"_s).toInt(), saved ? 1 : 0);
    }

    // Stock moves only with the documents that move goods; an edit writes every other value back exactly.
    void editNeverRewritesTheStock()
    {
        TempStore store;
        Item item = itemOf(u"A01"_s);
        item.qty = 10;
        item.salePrice = 1.125;
        item.inPrice = 0.3333333;
        QVERIFY(goods::saveItem(item, EditMode::Insert).ok);
        // Stock is taken from the item on insert, unlike on edit.
        QCOMPARE(goods::itemById(item.id)->qty, 10.0);
        // A sale of 1.5 posts while the editor is open on the old figure.
        db::exec(u"update t_item set fqty = fqty - 1.5 where fid = ?"_s, {item.id});
        item.name = u"散装可乐"_s;
        QVERIFY(goods::saveItem(item, EditMode::Edit).ok);
        const Item stored = *goods::itemById(item.id);
        // 10 - 1.5 = 8.5: the edit kept the posted sale instead of writing back the stale 10 held
        // in item.qty.
        QCOMPARE(stored.qty, 8.5);
        // 1.125 and 0.3333333 must come back unrounded.
        QCOMPARE(stored.salePrice, 1.125);
        QCOMPARE(stored.inPrice, 0.3333333);
        QCOMPARE(stored.name, u"散装可乐"_s);
    }

    void editKeepsNumbersUnique()
    {
        TempStore store;
        addItem(u"A01"_s);
        const qint64 second = addItem(u"A02"_s);
        Item item = *goods::itemById(second);
        // The leading blank is ignored when comparing, so " A01" clashes with A01.
        item.number = u" A01"_s;
        QCOMPARE(goods::saveItem(item, EditMode::Edit).message, goods::numberTakenText);
        // The refused edit left the stored number untouched.
        QCOMPARE(goods::itemById(second)->number, u"A02"_s);
        // Saving an item under its own number is no clash; the number keeps its blanks as typed.
        item.number = u"A02 "_s;
        item.name = u"雪碧"_s;
        QVERIFY(goods::saveItem(item, EditMode::Edit).ok);
        QCOMPARE(goods::itemById(second)->number, u"A02 "_s);
        QCOMPARE(goods::itemById(second)->name, u"雪碧"_s);
    }

    void databaseRefusesASecondNumber()
    {
        TempStore store;
        addItem(u"A01"_s);
        // The unique number is also enforced by the database itself; a raw insert that bypasses
        // saveItem throws db::Error.
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 db::exec(u"insert into t_item(fnumber, fname) values ('A01', 'x')"_s));
    }

    void itemOfADeletedCategoryKeepsItsIdAndMustChooseAgain()
    {
        TempStore store;
        const qint64 drinks = addCategory(u"饮料"_s);
        const qint64 id = addItem(u"A01"_s, drinks);
        QVERIFY(goods::deleteCategory(drinks).ok);
        Item item = *goods::itemById(id);
        // The item still points at the deleted category's id rather than being moved elsewhere.
        QCOMPARE(item.categoryId, drinks);
        // With the category gone, the listing gives the item an empty category name.
        QCOMPARE(db::select(goods::itemsOfCategory(goods::allCategories)).value(0, u"ftypename"_s).toString(),
                 QString());
        // Saving the item unchanged is refused until another category is chosen.
        QCOMPARE(goods::saveItem(item, EditMode::Edit).message, goods::categoryMissingText);
    }

    void twoCategoriesOfOneNameKeepTheChosenOne()
    {
        TempStore store;
        addCategory(u"饮料"_s);
        // Two categories may share a name; each gets its own id.
        const qint64 second = addCategory(u"饮料"_s);
        const qint64 id = addItem(u"A01"_s, second);
        // The item stays on the chosen second id, not the first with the same name.
        QCOMPARE(goods::itemById(id)->categoryId, second);
        // Listing by name trims the padding and finds the item on the second category.
        QCOMPARE(column(db::select(goods::itemsOfCategory(u" 饮料 "_s)), u"fnumber"_s),
                 QStringList{u"A01"_s});
    }

    void categoryTreeOrdersByNumberSearchFindsPlainText()
    {
        TempStore store;
        const qint64 food = addCategory(u"食品"_s);
        addItem(u"C3"_s, food, u"饼干"_s);
        addItem(u"A1"_s, 1, u"50%果汁"_s);
        addItem(u"B2"_s, food, u"O'Brien薯片"_s);
        // Rows were inserted as C3, A1, B2 but come back in number order.
        QCOMPARE(column(db::select(goods::itemsOfCategory(goods::allCategories)), u"fnumber"_s),
                 (QStringList{u"A1"_s, u"B2"_s, u"C3"_s}));
        QCOMPARE(column(db::select(goods::itemsOfCategory(u"食品"_s)), u"fnumber"_s),
                 (QStringList{u"B2"_s, u"C3"_s}));
        // Name search trims the text and treats the quote as a plain character.
        QCOMPARE(
            column(db::select(goods::searchItems(goods::SearchField::Name, u" O'Brien "_s)), u"fnumber"_s),
            QStringList{u"B2"_s});
        // '%' and '_' are matched literally, not as wildcards: "0%" matches only "50%果汁", and "_"
        // matches nothing because no name contains an underscore.
        QCOMPARE(column(db::select(goods::searchItems(goods::SearchField::Name, u"0%"_s)), u"fnumber"_s),
                 QStringList{u"A1"_s});
        QCOMPARE(db::select(goods::searchItems(goods::SearchField::Name, u"_"_s)).rowCount(), 0);
        // An empty text lists the items that have something in the searched column.
        QCOMPARE(db::select(goods::searchItems(goods::SearchField::Number, {})).rowCount(), 3);
        // No item has a barcode, so the empty search returns nothing.
        QCOMPARE(db::select(goods::searchItems(goods::SearchField::Barcode, {})).rowCount(), 0);
    }

    void numberProposal_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("proposal");
        // The proposal joins the two rule parts: category id 3 gives "3" and kuanhao " A01"
        // trimmed gives "A01", so "3A01".
        QTest::newRow("category and style")
            << goods::ruleCategory << goods::ruleKuanhao << qint64(3) << u""_s << u"3A01"_s;
        QTest::newRow("barcode and size")
            << goods::ruleBarcode << goods::ruleSize << qint64(3) << u"880"_s << u"880XL"_s;
        // Size " M " is trimmed to "M" and follows category id 12, giving "12M".
        QTest::newRow("category and trimmed size")
            << goods::ruleCategory << goods::ruleSize << qint64(12) << u""_s << u"12M"_s;
        // Category 0 contributes nothing, leaving only the kuanhao.
        QTest::newRow("no category chosen")
            << goods::ruleCategory << goods::ruleKuanhao << qint64(0) << u""_s << u"A01"_s;
    }
    void numberProposal()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(qint64, category);
        QFETCH(QString, barcode);
        QFETCH(QString, proposal);
        TempStore store;
        // The rule parts are stored trimmed, as the comparison of rule.first shows.
        QVERIFY(goods::setNumberRule(u" "_s + first, second + u" "_s).ok);
        const goods::NumberRule rule = goods::numberRule();
        QCOMPARE(rule.first, first);
        Item item;
        item.categoryId = category;
        item.barcode = barcode;
        item.kuanhao = u" A01"_s;
        item.size = u" M "_s;
        // Only the barcode row uses size "XL", giving "880" + "XL".
        if (barcode == u"880"_s)
            item.size = u"XL"_s;
        QCOMPARE(goods::proposeNumber(rule, item), proposal);
    }

    void pickListsOfferStoredValuesOnce()
    {
        TempStore store;
        Item a = itemOf(u"A1"_s);
        a.color = u"红"_s;
        a.unit = u"瓶"_s;
        Item b = itemOf(u"A2"_s);
        b.color = u"红"_s;
        b.unit = u"罐"_s;
        QVERIFY(goods::saveItem(a, EditMode::Insert).ok);
        QVERIFY(goods::saveItem(b, EditMode::Insert).ok);
        const goods::PickLists lists = goods::pickLists();
        // Two items with 红 yield one entry, so each stored value is offered once.
        QCOMPARE(lists.colors, QStringList{u"红"_s});
        // Distinct units are listed in the order compared here.
        QCOMPARE(lists.units, (QStringList{u"瓶"_s, u"罐"_s}));
    }

    void categoryNeedsAName()
    {
        TempStore store;
        qint64 id = 0;
        QCOMPARE(goods::saveCategory(id, u"  "_s).message, goods::categoryNameMissingText);
        // A refused save leaves the id at 0.
        QCOMPARE(id, 0);
        QCOMPARE(goods::saveCategory(id, u"日用品"_s).message, goods::savedText);
        // The id filled in by the previous save makes this a rename, so the list holds the default
        // category and only the renamed one.
        QCOMPARE(goods::saveCategory(id, u"日用百货"_s).message, goods::savedText);
        QCOMPARE(column(db::select(goods::categoryList()), u"fname"_s),
                 (QStringList{u"默认类别"_s, u"日用百货"_s}));
    }

    // Every row is refused. The January 2020 record set up below has long ended, yet a second
    // record is still refused, so one record per item is allowed regardless of period.
    void specialPriceRefusals_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("message");
        // Item id 0 stands for no item chosen.
        QTest::newRow("no item") << false << 5.0 << goods::noItemChosenText;
        QTest::newRow("zero") << true << 0.0 << goods::specialPriceNotPositiveText;
        QTest::newRow("negative") << true << -1.5 << goods::specialPriceNotPositiveText;
        QTest::newRow("second record after the first ended") << true << 7.5 << goods::specialPriceExistsText;
    }
    void specialPriceRefusals()
    {
        QFETCH(bool, chosen);
        QFETCH(double, price);
        QFETCH(QString, message);
        TempStore store;
        const qint64 id = addItem(u"A01"_s);
        QVERIFY(goods::addSpecialPrice(id, 3, QDate(2020, 1, 1), QDate(2020, 1, 31)).ok);
        const Outcome outcome = goods::addSpecialPrice(chosen ? id : 0, price, QDate::currentDate(),
                                                       QDate::currentDate().addDays(5));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, message);
        // Only the setup record exists after each refusal.
        QCOMPARE(db::scalar(u"select count(*) from t_itemtejia"_s).toInt(), 1);
    }

    void reversedPeriodIsStoredAndDeletionFreesTheItem()
    {
        TempStore store;
        const qint64 id = addItem(u"A'01"_s);
        // A start date after the end date is accepted and stored as given.
        QVERIFY(goods::addSpecialPrice(id, 7.5, QDate(2024, 5, 10), QDate(2024, 5, 1)).ok);
        // Searching by number with a quote in the text finds the item "A'01".
        const db::Table list = db::select(goods::searchSpecialPrices(goods::SearchField::Number, u"A'0"_s));
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.value(0, u"ftejia"_s).toDouble(), 7.5);
        // Dates come back as ISO text.
        QCOMPARE(list.value(0, u"fdate1"_s).toString(), u"2024-05-10"_s);
        QCOMPARE(list.value(0, u"fdate2"_s).toString(), u"2024-05-01"_s);
        QVERIFY(goods::deleteSpecialPrice(list.value(0, u"fid"_s).toLongLong()).ok);
        // After the delete, the one-per-item check no longer finds a record, so a new one is
        // accepted.
        QVERIFY(goods::addSpecialPrice(id, 8, QDate(2024, 6, 1), QDate(2024, 6, 1)).ok);
    }

    void deletingAnItemLeavesItsSpecialPrice()
    {
        TempStore store;
        const qint64 id = addItem(u"A01"_s);
        QVERIFY(goods::addSpecialPrice(id, 2, QDate(2024, 1, 1), QDate(2024, 1, 2)).ok);
        QVERIFY(goods::deleteItem(id).ok);
        QVERIFY(!goods::itemById(id));
        // The special price row for the deleted item's id is still there.
        QCOMPARE(db::scalar(u"select count(*) from t_itemtejia where fitemid=?"_s, {id}).toInt(), 1);
    }
};

// The tests need no widgets, so the main function builds a GUI-less application.
QTEST_GUILESS_MAIN(GoodsTest)
#include "tst_goods.moc"
