#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Posted documents, sales ("XS") and returns ("TH") alike: finding them, their lines, and taking one
// back out of the books.
namespace records {

inline const QString noRecordsText = QStringLiteral("没有显示的记录！");
inline const QString deleteQuestion = QStringLiteral("您确定要删除吗?");

// The fields a search looks in, with the texts of the field choice.
enum class SearchField
{
    Number,
    Card,
    Worker
};
inline const QString byNumberText = QStringLiteral("销售单号");
inline const QString byCardText = QStringLiteral("会员卡号");
inline const QString byWorkerText = QStringLiteral("登陆用户");
// The field a choice text stands for; anything unknown searches by number.
SearchField searchFieldOf(const QString& choiceText);

// Documents whose chosen field contains the text (trimmed) and whose date lies between the two days,
// both included; newest first.
db::Query search(SearchField field, const QString& text, const QDate& from, const QDate& to);
// Every posted document, newest first.
db::Query all();
// The lines of one document.
db::Query lines(const QString& documentNumber);

// Deletes the document and undoes what it did, in one transaction: its own lines, as stored, give their
// quantities back to (or, for a return, take them again from) the stock, and the member loses the
// points and spending it brought. Stored value, receivables and the purchase count are not touched.
Outcome remove(const QString& documentNumber);

} // namespace records
