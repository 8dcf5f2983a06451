#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QString>

// The ledger of sundry income and expenses (t_shouzhi): rent, wages, takings outside the till. Expenses
// are kept as negative amounts, so the sum over any rows is the net result.
namespace ledger {

inline const QString incomeText = QStringLiteral("收入");
inline const QString expenseText = QStringLiteral("支出");
inline const QString needNameText = QStringLiteral("请输入收支项目！");
inline const QString needTypeText = QStringLiteral("请选择收支类别！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");
inline const QString deleteQuestion = QStringLiteral("您确定要删除该条记录吗?");
inline const QString noRecordsText = QStringLiteral("没有显示的记录！");

struct Entry
{
    qint64 id = 0; // 0 for an entry not yet stored
    QString name;
    QString type;
    double amount = 0;
    QDate date;
    QString memo;
};

// Entries whose item contains the text (trimmed) dated within the two days, both included; newest first.
db::Query search(const QString& text, const QDate& from, const QDate& to);
db::Query all();

// The stored entry, or an entry with id 0 when there is none.
Entry entry(qint64 id);

// The amount as stored: an expense typed as a positive amount is kept negative; anything else as typed,
// so an expense read back (already negative) is not turned round again.
double storedAmount(const QString& type, double amount);

// Checks the entry (item text, then type) and stores it: a new one is inserted and gets its id, a stored
// one is written over. The amount is stored by storedAmount().
Outcome save(Entry& entry);
Outcome remove(qint64 id);

} // namespace ledger
