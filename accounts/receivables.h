#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QString>

// Credit sales still owed (t_sale_she): finding them, taking a payment against one, and clearing out
// those paid in full. After every payment the balance is the amount receivable less all received.
namespace receivables {

inline const QString byCardText = QStringLiteral("会员卡号");
inline const QString byNameText = QStringLiteral("姓名");
inline const QString noRecordsText = QStringLiteral("没有显示的记录！");
inline const QString notPositiveText = QStringLiteral("输入不合法，请输入大于0的数字！");
inline const QString overpaidText = QStringLiteral("输入不合法，欠款不能为负数！");
inline const QString paidText = QStringLiteral("本次交费成功！");
inline const QString clearQuestion = QStringLiteral("该操作将会清除余额为零的记录，您确定要要这么做吗?");

// Receivables whose member card number (or, for "姓名", name) contains the text, trimmed.
db::Query search(const QString& field, const QString& text);
db::Query all();

// The balance still owed on one receivable, as stored.
double balance(qint64 id);

// Takes a payment against one receivable, in one transaction: adds it to the amount received, dates the
// latest payment and recomputes the balance. A payment must be above 0 and may equal but not exceed the
// stored balance; one that matches the balance up to rounding noise settles it exactly, so the balance
// reaches 0 and clearing finds it.
Outcome pay(qint64 id, double amount, const QDate& date);

// Deletes every receivable whose balance is 0, listed or not, in one statement.
Outcome clearSettled();

} // namespace receivables
