#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Stock adjustments (t_biandong: goods lent, returned, given away, broken, short or over at a count)
// and the current stock of every item.
namespace stock {

// The adjustment list's search choices.
inline const QString byItemNumber = QStringLiteral("商品编号");
inline const QString byReason = QStringLiteral("变动原因");

inline const QString directionIn = QStringLiteral("入库");
inline const QString directionOut = QStringLiteral("出库");
inline const QStringList reasons = {QStringLiteral("借出"),     QStringLiteral("还入"),
                                    QStringLiteral("赠送客户"), QStringLiteral("破损"),
                                    QStringLiteral("盘亏"),     QStringLiteral("盘盈")};

inline const QString needCodeText = QStringLiteral("请先输入商品代码或条码！");
inline const QString unknownCodeText =
    QStringLiteral("您输入的商品代码或条码都不正确，找不到匹配的记录，请重新输入！");
inline const QString needItemText = QStringLiteral("请先选择商品！");
inline const QString needDirectionText = QStringLiteral("请输入或选择变动方式！");
inline const QString needReasonText = QStringLiteral("请输入或选择变动原因！");
inline const QString badQuantityText = QStringLiteral("数量输入不合法！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");

// Adjustments whose chosen column contains the trimmed text, dated within both days, newest first.
db::Query adjustmentList(const QString& fieldChoice, const QString& text, const QDate& from, const QDate& to);
db::Query allAdjustments();

struct FoundItem
{
    qint64 id = 0;
    QString name;
};
// The adjustment entry looks items up by number only. A refusal carries the message.
std::optional<FoundItem> itemByNumber(const QString& typed, QString* refusal);

struct Adjustment
{
    qint64 itemId = 0;
    QString itemName; // empty: no item chosen
    QString direction;
    QString reason;
    double qty = 0;
    QDate date;
};
// Checks in the entry's order, then moves the stock ("入库" raises it, anything else lowers it, also
// below zero) and stores the row, together. Throws db::Error.
Outcome saveAdjustment(const Adjustment& adjustment);
// Undoes exactly the row's effect on stock and removes it, together. Throws db::Error.
void deleteAdjustment(qint64 id);

// The stored cost value of every item's stock, fincount = fqty × finprice, brought up to date.
void refreshStockValues();

// The current-stock filter: items whose stock compares with n by op (">", "<", "=", "<>") and whose
// chosen column ("商品编号", "商品名称", "条码") contains the trimmed text.
inline const QStringList comparisons = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="),
                                        QStringLiteral("<>")};
db::Query currentStock(const QString& op, double n, const QString& fieldChoice, const QString& text);
// A category node: every item for "所有类别", else the items of that category; by item number.
db::Query stockOfCategory(const QString& nodeText);

} // namespace stock
