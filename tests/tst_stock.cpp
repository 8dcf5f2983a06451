/*
 * Tests the stock-in and stock-adjustment rules against a fresh TempStore for each test. Delivery
 * lines are added, changed and saved through purchasing, and the saved delivery moves item stock
 * and purchase prices and clears the lines. Adjustments in stock raise or lower stock, and
 * deleting a row undoes it. Triggers planted with plantTrigger make a statement fail part-way, to
 * check that a failed save or delete leaves stock, prices and rows as they were. setStockCheck
 * must run before adding lines for the stock ceiling to apply.
 */
#include "db/query.h"
#include "goods/purchasing.h"
#include "goods/stock.h"
#include "session/store_settings.h"
#include "support/fault.h"
#include "support/temp_store.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fixed date for deliveries and adjustments, so the stored fdate can be compared as text.
const QDate day(2026, 3, 15);

// Inserts an item of type 1 with sale price 10, then reads its id back by number. Numbers must
// therefore be unique within a test.
qint64 addItem(const QString& number, const QString& barcode, double stock, double inPrice = 5)
{
    db::exec(
        u"insert into t_item(fnumber,fname,fitemtypeid,fma,finprice,fsaleprice,fqty) values (?,?,1,?,?,10,?)"_s,
        {number, u"商品"_s + number, barcode, inPrice, stock});
    return db::scalar(u"select fid from t_item where fnumber=?"_s, {number}).toLongLong();
}

double stockOf(qint64 item)
{
    return db::scalar(u"select fqty from t_item where fid=?"_s, {item}).toDouble();
}

double inPriceOf(qint64 item)
{
    return db::scalar(u"select finprice from t_item where fid=?"_s, {item}).toDouble();
}

int count(const QString& table)
{
    return db::scalar(u"select count(*) from %1"_s.arg(table)).toInt();
}

// The stock switch as the settings row holds it and as this run read it at start-up.
void setStockCheck(bool on)
{
    // Both copies are set because the purchasing code may read either the stored row or the
    // settings loaded at start-up. The row holds 1/0, while StoreSettings holds "True"/"False".
    db::exec(u"update t_com set fifsale=? where fid=1"_s, {on ? 1 : 0});
    StoreSettings settings = StoreSettings::current();
    settings.fifsale = on ? u"True"_s : u"False"_s;
    StoreSettings::setCurrent(settings);
}

// saveSupplier assigns the supplier's number, which is returned as its id.
qint64 addSupplier(const QString& name)
{
    purchasing::Supplier supplier;
    supplier.name = name;
    purchasing::saveSupplier(supplier);
    return supplier.number;
}

// Ordered by fid, so last() is the most recently added delivery line.
QList<qint64> lineIds()
{
    QList<qint64> ids;
    for (const QVariantList& row : db::select(u"select fid from t_temp_in order by fid"_s).rows)
        ids << row.value(0).toLongLong();
    return ids;
}

// Runs a built query with its bound parameters, so the tests check the rows it returns rather than
// its SQL text.
db::Table run(const db::Query& query)
{
    return db::select(query.sql, query.params);
}

// Collects one field of every row as text, in the order the query returned them.
QStringList column(const db::Table& table, const QString& field)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.value(r, field).toString();
    return values;
}

} // namespace

class StockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The ceiling rows: with the check on, stock of 9998 still takes another line, while 9999 is
    // refused.
    void stockCeiling_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("9998 checked") << 9998.0 << true << true;
        QTest::newRow("9999 checked") << 9999.0 << true << false;
        // Stock of 9998.6 is refused like 9999, so fractional stock is rounded before it is
        // compared with the ceiling.
        QTest::newRow("9998.6 counts as 9999") << 9998.6 << true << false;
        QTest::newRow("9999 unchecked") << 9999.0 << false << true;
        QTest::newRow("50000 unchecked") << 50000.0 << false << true;
    }
    // The ceiling holds the same for a number, a barcode, a pick in the chooser and a changed line.
    void stockCeiling()
    {
        QFETCH(double, stock);
        QFETCH(bool, checkOn);
        QFETCH(bool, accepted);
        TempStore store;
        setStockCheck(checkOn);
        // The padded " A1 " shows that the code is trimmed before lookup.
        const qint64 item = addItem(u"A1"_s, u"690001"_s, stock);
        const QList<Outcome> outcomes = {purchasing::addLineByCode(u" A1 "_s),
                                         purchasing::addLineByCode(u"690001"_s),
                                         purchasing::addChosenLine(item)};
        for (const Outcome& outcome : outcomes) {
            QCOMPARE(outcome.ok, accepted);
            if (!accepted)
                QCOMPARE(outcome.message, u"超出库存最大限制，无法再入库！"_s);
        }
        // Each accepted add makes its own line. A refused add makes none.
        QCOMPARE(purchasing::deliveryLineCount(), accepted ? 3 : 0);

        // A line entered below the ceiling is checked again when it is changed.
        setStockCheck(false);
        // The check is switched off only to get a line onto a high-stock item. The change below
        // then runs with the check back on.
        QVERIFY(purchasing::addChosenLine(item).ok);
        setStockCheck(checkOn);
        const qint64 line = lineIds().last();
        // Quantity 7 at price 2.5. A refused change must leave the line's quantity 1, as it was
        // added.
        const Outcome change = purchasing::changeLine(line, 7, 2.5);
        QCOMPARE(change.ok, accepted);
        QCOMPARE(purchasing::deliveryLine(line)->qty, accepted ? 7.0 : 1.0);
    }

    void linesFromTheCodeField()
    {
        TempStore store;
        setStockCheck(true);
        // "123" is one item's number and another item's barcode: the number wins.
        const qint64 byNumber = addItem(u"123"_s, u"690123"_s, 3, 4.5);
        addItem(u"B7"_s, u"123"_s, 3);
        // A code of blanks only is refused before any lookup.
        QCOMPARE(purchasing::addLineByCode(u"   "_s).message, u"请先输入商品代码或条码！"_s);
        QCOMPARE(purchasing::addLineByCode(u"nothing"_s).message,
                 u"您输入的商品代码或条码都不正确，找不到匹配的记录，请重新输入！"_s);
        QVERIFY(purchasing::addLineByCode(u"123"_s).ok);
        // Full-width digits are matched like their ASCII form, so both adds find the same item.
        QVERIFY(purchasing::addLineByCode(u"１２３"_s).ok);
        // Each add gives a new line with quantity 1, priced at the item's purchase price, so the
        // amount equals the price.
        const db::Table lines = run(purchasing::deliveryLines());
        QCOMPARE(lines.rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(lines.value(r, u"fitemid"_s).toLongLong(), byNumber);
            QCOMPARE(lines.value(r, u"fitemqty"_s).toDouble(), 1.0);
            QCOMPARE(lines.value(r, u"fitemprice"_s).toDouble(), 4.5);
            QCOMPARE(lines.value(r, u"fitemamt"_s).toDouble(), 4.5);
        }
    }

    void lineChanges_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -2.0 << false;
        // Fractional quantities are allowed, for goods sold by weight.
        QTest::newRow("by weight") << 2.75 << true;
    }
    void lineChanges()
    {
        QFETCH(double, qty);
        QFETCH(bool, accepted);
        TempStore store;
        setStockCheck(true);
        addItem(u"A1"_s, {}, 0, 4);
        purchasing::addLineByCode(u"A1"_s);
        const qint64 line = lineIds().first();
        // The price 3.2 is used only when the change is accepted. A refused change keeps the line
        // at 1 × 4 = 4.0.
        const Outcome outcome = purchasing::changeLine(line, qty, 3.2);
        QCOMPARE(outcome.ok, accepted);
        if (!accepted)
            QCOMPARE(outcome.message, u"数量输入不合法！"_s);
        const purchasing::DeliveryLine stored = *purchasing::deliveryLine(line);
        QCOMPARE(stored.qty, accepted ? qty : 1.0);
        // The amount is recomputed as quantity times price: for example 2.75 × 3.2 gives 8.8.
        QCOMPARE(db::scalar(u"select fitemamt from t_temp_in"_s).toDouble(), accepted ? qty * 3.2 : 4.0);
    }

    void savingADelivery()
    {
        TempStore store;
        setStockCheck(true);
        // Tea starts below zero to show that a delivery simply adds to negative stock.
        const qint64 cola = addItem(u"A1"_s, {}, 2, 4);
        const qint64 tea = addItem(u"A2"_s, {}, -1, 6);
        // A second supplier is added first, so the match below must find 乙商行 by name rather than
        // take the first row.
        addSupplier(u"甲商行"_s);
        const qint64 supplier = addSupplier(u"乙商行"_s);

        const purchasing::Delivery complete{u"260315120000"_s, u" 乙商行 "_s, day, u"月初补货"_s};
        // Saving with no lines is refused first, before the batch and supplier are checked.
        QCOMPARE(purchasing::saveDelivery(complete).message,
                 u"请您选择要进货的商品，至少选择一条商品信息！"_s);
        purchasing::addLineByCode(u"A1"_s);
        purchasing::addLineByCode(u"A1"_s);
        purchasing::addLineByCode(u"A2"_s);
        const QList<qint64> lines = lineIds();
        // Cola gets two lines with 3 at 4.2 and 1 at 3.9. Tea gets one line with 0.5 at 6.4.
        QVERIFY(purchasing::changeLine(lines.at(0), 3, 4.2).ok);
        QVERIFY(purchasing::changeLine(lines.at(1), 1, 3.9).ok);
        QVERIFY(purchasing::changeLine(lines.at(2), 0.5, 6.4).ok);

        // A missing batch or supplier keeps the lines.
        for (const purchasing::Delivery& incomplete : {purchasing::Delivery{u"  "_s, u"乙商行"_s, day, {}},
                                                       purchasing::Delivery{u"B1"_s, {}, day, {}}}) {
            const Outcome refused = purchasing::saveDelivery(incomplete);
            QCOMPARE(refused.message, u"请输入进货批次和供应商！"_s);
            QCOMPARE(purchasing::deliveryLineCount(), 3);
        }

        const Outcome saved = purchasing::saveDelivery(complete);
        QVERIFY(saved.ok);
        QCOMPARE(saved.message, u"恭喜您，本次进货成功！"_s);
        // Stock is added per line: cola 2 + 3 + 1 = 6, and tea -1 + 0.5 = -0.5.
        QCOMPARE(stockOf(cola), 6.0);
        // The later line's price is the item's purchase price.
        QCOMPARE(inPriceOf(cola), 3.9);
        QCOMPARE(stockOf(tea), -0.5);
        QCOMPARE(inPriceOf(tea), 6.4);
        QCOMPARE(purchasing::deliveryLineCount(), 0);
        const db::Table rows =
            db::select(u"select fpici, fgongid, fdate, fmemo, fitemid, fqty from t_in order by fid"_s);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, u"fpici"_s).toString(), complete.batch);
        // The padded supplier name in the delivery is trimmed and matched to the second supplier's
        // id.
        QCOMPARE(rows.value(0, u"fgongid"_s).toLongLong(), supplier);
        QCOMPARE(rows.value(0, u"fdate"_s).toString(), u"2026-03-15"_s);
        QCOMPARE(rows.value(0, u"fmemo"_s).toString(), complete.memo);
        // Quantities are stored as given, so the fraction stays 0.5.
        QCOMPARE(column(rows, u"fqty"_s), (QStringList{u"3"_s, u"1"_s, u"0.5"_s}));

        // fincount follows the new stock and the latest purchase price once the stock tab refreshes.
        stock::refreshStockValues();
        // fincount is stock times purchase price, 6 × 3.9 = 23.4, but only after
        // refreshStockValues recomputes it.
        QCOMPARE(db::scalar(u"select fincount from view_item1 where fnumber='A1'"_s).toDouble(), 6 * 3.9);
    }

    // A save that fails half-way leaves stock, prices, stored rows and the lines as they were.
    void failedSaveChangesNothing()
    {
        TempStore store;
        // The check is off so that a quantity of 5 cannot be refused before the save reaches t_in.
        setStockCheck(false);
        const qint64 item = addItem(u"A1"_s, {}, 2, 4);
        addSupplier(u"甲商行"_s);
        purchasing::addLineByCode(u"A1"_s);
        purchasing::changeLine(lineIds().first(), 5, 7);
        // The trigger makes the t_in insert abort, so the save fails after it has begun changing
        // rows.
        plantTrigger(
            u"create trigger fail_in before insert on t_in begin select raise(abort, 'disk full'); end"_s);
        // The failure reaches the caller as db::Error rather than as a refused Outcome.
        QVERIFY_THROWS_EXCEPTION(db::Error, purchasing::saveDelivery({u"B1"_s, u"甲商行"_s, day, {}}));
        QCOMPARE(stockOf(item), 2.0);
        QCOMPARE(inPriceOf(item), 4.0);
        QCOMPARE(count(u"t_in"_s), 0);
        QCOMPARE(purchasing::deliveryLineCount(), 1);
    }

    void deletingStockInRows()
    {
        TempStore store;
        const qint64 item = addItem(u"A1"_s, {}, 3, 4);
        const qint64 supplier = addSupplier(u"甲商行"_s);
        // Inserted directly, so the item's stock of 3 does not include these 5.
        db::exec(u"insert into t_in(fpici,fgongid,fdate,fitemid,fqty) values ('B1',?,'2026-03-01',?,5)"_s,
                 {supplier, item});
        const qint64 row = db::scalar(u"select max(fid) from t_in"_s).toLongLong();

        plantTrigger(u"create trigger fail_del before delete on t_in begin select raise(abort, 'locked'); end"_s);
        QVERIFY_THROWS_EXCEPTION(db::Error, purchasing::deleteStockIn(row));
        QCOMPARE(stockOf(item), 3.0);
        // liftTrigger takes the trigger's name and its table.
        liftTrigger(u"fail_del"_s, u"t_in"_s);

        // Deleting the row subtracts its 5 from stock, 3 - 5 = -2, and leaves the purchase price
        // as it is.
        purchasing::deleteStockIn(row);
        QCOMPARE(stockOf(item), -2.0);
        QCOMPARE(inPriceOf(item), 4.0);
        QCOMPARE(count(u"t_in"_s), 0);
    }

    void stockInList()
    {
        TempStore store;
        const qint64 item = addItem(u"A1"_s, {}, 0);
        // Sets the item's brand, which the byBrand filter below searches.
        db::exec(u"update t_item set fpai='可口' where fid=?"_s, {item});
        const qint64 plain = addSupplier(u"甲商行"_s);
        const qint64 quoted = addSupplier(u"O'Neil 100%"_s);
        // The "B%" batch and the quoted supplier name check that % and ' are matched as plain
        // characters. B4 falls outside the date range.
        const struct
        {
            const char* batch;
            qint64 supplier;
            const char* date;
        } rows[] = {{"B1", plain, "2026-03-01"},
                    {"B2", quoted, "2026-03-15"},
                    {"B%", plain, "2026-03-16"},
                    {"B4", plain, "2026-02-28"}};
        for (const auto& r : rows)
            db::exec(u"insert into t_in(fpici,fgongid,fdate,fitemid,fqty) values (?,?,?,?,1)"_s,
                     {QString::fromLatin1(r.batch), r.supplier, QString::fromLatin1(r.date), item});
        const QDate from(2026, 3, 1);
        const QDate to(2026, 3, 16);
        // Both days count; newest first.
        QCOMPARE(column(run(purchasing::stockInList(purchasing::byBatch, u" "_s, from, to)), u"fpici"_s),
                 (QStringList{u"B%"_s, u"B2"_s, u"B1"_s}));
        // A search for "%" finds only the batch that contains a percent sign, so the character is
        // not a wildcard.
        QCOMPARE(column(run(purchasing::stockInList(purchasing::byBatch, u"%"_s, from, to)), u"fpici"_s),
                 QStringList{u"B%"_s});
        // The supplier filter finds the name with a quote and a percent sign in it.
        QCOMPARE(
            column(run(purchasing::stockInList(purchasing::bySupplier, u"O'Neil"_s, from, to)), u"fpici"_s),
            QStringList{u"B2"_s});
        // Three rows fall in the date range, and all of them are for the one branded item.
        QCOMPARE(run(purchasing::stockInList(purchasing::byBrand, u"可口"_s, from, to)).rowCount(), 3);
        // allStockIn ignores dates and returns all four rows.
        QCOMPARE(run(purchasing::allStockIn()).rowCount(), 4);
    }

    void suppliers()
    {
        TempStore store;
        purchasing::Supplier supplier;
        // A supplier with no name is refused and nothing is stored.
        QCOMPARE(purchasing::saveSupplier(supplier).message, u"请输入供应商名称！"_s);
        QCOMPARE(count(u"t_supper"_s), 0);
        supplier.name = u" 甲商行"_s;
        supplier.phone = u"0571-1234"_s;
        QCOMPARE(purchasing::saveSupplier(supplier).message, u"恭喜您，数据保存成功！"_s);
        // The first save fills in the number, and later saves with that number update the same
        // row.
        QVERIFY(supplier.number > 0);
        supplier.memo = u"月结"_s;
        purchasing::saveSupplier(supplier);
        QCOMPARE(count(u"t_supper"_s), 1);
        const purchasing::Supplier stored = *purchasing::supplierByNumber(supplier.number);
        // The name is kept as typed, leading blank included.
        QCOMPARE(stored.name, u" 甲商行"_s);
        QCOMPARE(stored.memo, u"月结"_s);
        QCOMPARE(purchasing::supplierNames(), QStringList{u" 甲商行"_s});
        purchasing::deleteSupplier(supplier.number);
        QCOMPARE(count(u"t_supper"_s), 0);
    }

    void supplierNamedWithBlanksCanDeliver_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("leading blank, chosen from the list") << u" 甲商行"_s << u" 甲商行"_s;
        QTest::newRow("trailing blank, chosen from the list") << u"甲商行 "_s << u"甲商行 "_s;
        // U+3000, the full-width space, counts as a blank too.
        QTest::newRow("full-width blank around it") << u"\u3000甲商行\u3000"_s << u"\u3000甲商行\u3000"_s;
        QTest::newRow("typed with blanks") << u"甲商行"_s << u" 甲商行 "_s;
    }

    // A supplier's name is kept as typed; a delivery finds it whatever blanks surround it.
    void supplierNamedWithBlanksCanDeliver()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        TempStore store;
        addItem(u"A1"_s, {}, 2, 4);
        addSupplier(u"乙商行"_s);
        const qint64 supplier = addSupplier(stored);
        // The supplier saved second comes last in the name list.
        QCOMPARE(purchasing::supplierNames().last(), stored);
        purchasing::addLineByCode(u"A1"_s);
        const Outcome saved = purchasing::saveDelivery({u"B1"_s, chosen, day, {}});
        QCOMPARE(saved.message, u"恭喜您，本次进货成功！"_s);
        // The delivery is stored against the supplier saved from `stored`, not against 乙商行.
        QCOMPARE(db::scalar(u"select fgongid from t_in"_s).toLongLong(), supplier);
    }

    // A name of blanks only is no name: it could never be chosen for a delivery.
    void supplierNameOfBlanksIsRefused()
    {
        TempStore store;
        purchasing::Supplier supplier;
        // Plain and full-width spaces alone still count as no name.
        supplier.name = u" \u3000 "_s;
        QCOMPARE(purchasing::saveSupplier(supplier).message, u"请输入供应商名称！"_s);
        QCOMPARE(count(u"t_supper"_s), 0);
    }

    void adjustments_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("after");
        // Going out by 5 from 2 leaves -3: stock may go negative even with the stock check on.
        QTest::newRow("出库 5 on 2") << u"出库"_s << 5.0 << -3.0;
        QTest::newRow("入库 4") << u"入库"_s << 4.0 << 6.0;
        QTest::newRow("出库 4") << u"出库"_s << 4.0 << -2.0;
        // Fractional quantities are accepted, so 2 + 0.25 = 2.25.
        QTest::newRow("by weight") << u"入库"_s << 0.25 << 2.25;
    }
    // Saving moves the stock, deleting undoes exactly that.
    void adjustments()
    {
        QFETCH(QString, direction);
        QFETCH(double, qty);
        QFETCH(double, after);
        TempStore store;
        setStockCheck(true);
        const qint64 item = addItem(u"A1"_s, {}, 2);
        // Each case starts from stock 2.
        const Outcome saved =
            stock::saveAdjustment({item, u"商品A1"_s, direction, u"盘点差 3月"_s, qty, day});
        QCOMPARE(saved.message, u"恭喜您，数据保存成功！"_s);
        QCOMPARE(stockOf(item), after);
        const db::Table rows = run(stock::allAdjustments());
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, u"fmemo"_s).toString(), u"盘点差 3月"_s);
        QCOMPARE(rows.value(0, u"ftype"_s).toString(), direction);
        QCOMPARE(rows.value(0, u"fqty"_s).toDouble(), qty);
        QCOMPARE(rows.value(0, u"fdate"_s).toString(), u"2026-03-15"_s);
        // Deleting the adjustment puts stock back to 2 and removes its row.
        stock::deleteAdjustment(rows.value(0, u"fid"_s).toLongLong());
        QCOMPARE(stockOf(item), 2.0);
        QCOMPARE(count(u"t_biandong"_s), 0);
    }

    void adjustmentChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("message");
        // The item id is set, yet an empty name is refused, so the name is what marks a chosen
        // item.
        QTest::newRow("no item") << QString() << QString() << QString() << 0.0 << u"请先选择商品！"_s;
        QTest::newRow("no direction")
            << u"可乐"_s << u" "_s << QString() << 0.0 << u"请输入或选择变动方式！"_s;
        QTest::newRow("no reason") << u"可乐"_s << u"入库"_s << u"  "_s << 0.0 << u"请输入或选择变动原因！"_s;
        // The rows follow the order of the checks: item, direction, reason, then quantity. Zero
        // and negative quantities are both refused.
        QTest::newRow("zero") << u"可乐"_s << u"入库"_s << u"破损"_s << 0.0 << u"数量输入不合法！"_s;
        QTest::newRow("negative") << u"可乐"_s << u"出库"_s << u"破损"_s << -1.0 << u"数量输入不合法！"_s;
    }
    void adjustmentChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, direction);
        QFETCH(QString, reason);
        QFETCH(double, qty);
        QFETCH(QString, message);
        TempStore store;
        const qint64 item = addItem(u"A1"_s, {}, 2);
        // No refused case may touch stock or store a row.
        const Outcome outcome = stock::saveAdjustment({item, name, direction, reason, qty, day});
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, message);
        QCOMPARE(stockOf(item), 2.0);
        QCOMPARE(count(u"t_biandong"_s), 0);
    }

    void failedAdjustmentChangesNothing()
    {
        TempStore store;
        const qint64 item = addItem(u"A1"_s, {}, 2);
        // The aborted insert must leave stock at 2, so the stock change is rolled back with it.
        plantTrigger(
            u"create trigger fail_bian before insert on t_biandong begin select raise(abort, 'full'); end"_s);
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 stock::saveAdjustment({item, u"商品A1"_s, u"出库"_s, u"破损"_s, 1, day}));
        QCOMPARE(stockOf(item), 2.0);
        liftTrigger(u"fail_bian"_s, u"t_biandong"_s);
        // Once the trigger is lifted, one unit goes out and stock is 1.
        stock::saveAdjustment({item, u"商品A1"_s, u"出库"_s, u"破损"_s, 1, day});
        // Deleting now fails too, so stock must stay at 1 rather than being restored to 2.
        plantTrigger(
            u"create trigger fail_del before delete on t_biandong begin select raise(abort, 'x'); end"_s);
        QVERIFY_THROWS_EXCEPTION(
            db::Error, stock::deleteAdjustment(db::scalar(u"select fid from t_biandong"_s).toLongLong()));
        QCOMPARE(stockOf(item), 1.0);
    }

    void adjustmentLookupAndList()
    {
        TempStore store;
        const qint64 item = addItem(u"A1"_s, u"690001"_s, 2);
        QString refusal;
        // A blank number is refused with the message set through the pointer.
        QVERIFY(!stock::itemByNumber(u" "_s, &refusal));
        QCOMPARE(refusal, u"请先输入商品代码或条码！"_s);
        // The entry looks numbers up, never barcodes.
        QVERIFY(!stock::itemByNumber(u"690001"_s, &refusal));
        QCOMPARE(refusal, u"您输入的商品代码或条码都不正确，找不到匹配的记录，请重新输入！"_s);
        // The number is trimmed and matched without regard to case.
        QCOMPARE(stock::itemByNumber(u" a1 "_s, &refusal)->id, item);

        stock::saveAdjustment({item, u"x"_s, u"入库"_s, u"还入"_s, 1, QDate(2026, 3, 1)});
        stock::saveAdjustment({item, u"x"_s, u"出库"_s, u"借出 100%"_s, 1, QDate(2026, 3, 15)});
        stock::saveAdjustment({item, u"x"_s, u"出库"_s, u"借出"_s, 1, QDate(2026, 3, 16)});
        const QDate from(2026, 3, 1);
        const QDate to(2026, 3, 15);
        // Both ends of the range count and the newest comes first. The adjustment on the day after
        // `to` is left out.
        QCOMPARE(column(run(stock::adjustmentList(stock::byItemNumber, u"A1"_s, from, to)), u"fmemo"_s),
                 (QStringList{u"借出 100%"_s, u"还入"_s}));
        // The range is widened by one day to take in the last adjustment, and the "0%" search must
        // still return only the reason that contains it.
        QCOMPARE(
            column(run(stock::adjustmentList(stock::byReason, u"0%"_s, from, to.addDays(1))), u"fmemo"_s),
            QStringList{u"借出 100%"_s});
    }

    void currentStockFilter_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        // op and n filter on stock, field chooses the column that text searches, and an empty text
        // matches every item.
        QTest::newRow("< 1 by name") << u"<"_s << 1.0 << u"商品名称"_s << QString()
                                     << QStringList{u"A2"_s, u"A3"_s};
        QTest::newRow("> 0 initial") << u">"_s << 0.0 << u"商品编号"_s << QString()
                                     << QStringList{u"A1"_s, u"A4"_s};
        QTest::newRow("= 0") << u"="_s << 0.0 << u"商品编号"_s << QString() << QStringList{u"A2"_s};
        QTest::newRow("<> 0 barcode")
            << u"<>"_s << 0.0 << u"条码"_s << u"6900"_s << QStringList{u"A1"_s, u"A3"_s};
        // A lone quote is searched as a character: no name contains it, so nothing is returned and
        // the query does not fail.
        QTest::newRow("quote is a character") << u">"_s << -100.0 << u"商品名称"_s << u"'"_s << QStringList{};
    }
    void currentStockFilter()
    {
        QFETCH(QString, op);
        QFETCH(double, n);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        TempStore store;
        addItem(u"A1"_s, u"690001"_s, 5);
        addItem(u"A2"_s, u"690002"_s, 0);
        addItem(u"A3"_s, u"690003"_s, -2);
        addItem(u"A4"_s, u"780004"_s, 1.5);
        // The results are sorted before comparison because the order of the list is not under
        // test.
        QStringList shown = column(run(stock::currentStock(op, n, field, text)), u"fnumber"_s);
        shown.sort();
        QCOMPARE(shown, numbers);
    }

    void currentStockByCategory()
    {
        TempStore store;
        // A fresh store's first category is id 1, so this one becomes id 2.
        db::exec(u"insert into t_itemtype(fname) values ('饮料')"_s);
        addItem(u"B1"_s, {}, 1);
        addItem(u"A1"_s, {}, 1);
        db::exec(u"update t_item set fitemtypeid=2 where fnumber='B1'"_s);
        // The all-categories choice lists every item, with A1 first although B1 was added first.
        QCOMPARE(column(run(stock::stockOfCategory(u"所有类别"_s)), u"fnumber"_s),
                 (QStringList{u"A1"_s, u"B1"_s}));
        // The category name is trimmed before matching.
        QCOMPARE(column(run(stock::stockOfCategory(u" 饮料 "_s)), u"fnumber"_s), QStringList{u"B1"_s});
    }
};

// The moc file is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(StockTest)
#include "tst_stock.moc"
