#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Stock coming in: the delivery being entered (the work table t_temp_in), its saving into t_in with the
// stock and purchase prices it moves, the list of stored stock-in rows, and the suppliers.
namespace purchasing {

// The purchase list's search choices, in their order.
inline const QString byBatch = QStringLiteral("进货批次");
inline const QString bySupplier = QStringLiteral("供货商");
inline const QString byBrand = QStringLiteral("品牌");

inline const QString needCodeText = QStringLiteral("请先输入商品代码或条码！");
inline const QString unknownCodeText =
    QStringLiteral("您输入的商品代码或条码都不正确，找不到匹配的记录，请重新输入！");
inline const QString ceilingText = QStringLiteral("超出库存最大限制，无法再入库！");
inline const QString badQuantityText = QStringLiteral("数量输入不合法！");
inline const QString needBatchText = QStringLiteral("请输入进货批次和供应商！");
inline const QString needLinesText = QStringLiteral("请您选择要进货的商品，至少选择一条商品信息！");
inline const QString deliverySavedText = QStringLiteral("恭喜您，本次进货成功！");
inline const QString needSupplierNameText = QStringLiteral("请输入供应商名称！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");

// The highest stock that may still take a delivery while the stock check ("fifsale") is on.
constexpr int stockCeiling = 9998;
// Whether an item of this stock is refused: its stock as a whole number is above the ceiling and the
// switch text is anything but "False". The quantity being added does not count.
bool overCeiling(double stock, const QString& fifsale);

// "自动生成": yymmdd followed by hhmmss.
QString batchNumber(const QDateTime& now);

// Stored stock-in rows whose chosen column contains the trimmed text, dated within both days, newest
// first.
db::Query stockInList(const QString& fieldChoice, const QString& text, const QDate& from, const QDate& to);
db::Query allStockIn();
// Lowers the item's stock by the row's quantity (also below zero) and removes the row, together. The
// item's purchase price stays. Throws db::Error.
void deleteStockIn(qint64 rowId);

// The delivery being entered.
QStringList supplierNames();
db::Query deliveryLines();
int deliveryLineCount();
void clearDelivery();
// Enter in the code field: an item number first, then a barcode; one line of quantity 1 at the item's
// purchase price. A number found reads the stock switch from the settings row as it is now, a barcode
// found takes the switch of this run. Throws db::Error.
Outcome addLineByCode(const QString& typed);
// A pick in the item chooser: the same line, with the switch of this run.
Outcome addChosenLine(qint64 itemId);

struct DeliveryLine
{
    qint64 id = 0;
    QString itemNumber;
    QString itemName;
    double qty = 0;
    double price = 0;
};
std::optional<DeliveryLine> deliveryLine(qint64 lineId);
// The line editor's "确定": a quantity above zero (decimals allowed for goods sold by weight), the
// ceiling on the item's stock, then quantity, price and their amount stored.
Outcome changeLine(qint64 lineId, double qty, double price);
void deleteLine(qint64 lineId);

struct Delivery
{
    QString batch;
    QString supplier;
    QDate date;
    QString memo;
};
// Raises each line's item stock, replaces its purchase price (the last line of an item wins), writes the
// lines to t_in and empties the work table: all of it or nothing. Throws db::Error.
Outcome saveDelivery(const Delivery& delivery);

// Suppliers.
db::Query supplierList();

struct Supplier
{
    qint64 number = 0; // 0 until saved; the database assigns it
    QString name;
    QString contact;
    QString phone;
    QString email;
    QString bank;
    QString address;
    QString memo;
};
std::optional<Supplier> supplierByNumber(qint64 number);
// A new supplier when number is 0 (number is set), else the stored one. The name must hold more than
// blanks; it is kept as typed, and a delivery finds it with or without the blanks around it.
Outcome saveSupplier(Supplier& supplier);
// Stock-in rows naming the supplier keep its number.
void deleteSupplier(qint64 number);

} // namespace purchasing
