#pragma once

#include "db/outcome.h"
#include "db/query.h"
#include "pos/cart.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The return being entered: goods a member brings back, held in t_temp_saleout (one return per
// counter) until it is posted as a "TH" document into the same tables as sales, with negative
// quantities and amounts.
namespace returns {

inline const QString needLinesText = QStringLiteral("请先至少选择一条商品信息！");
inline const QString confirmText = QStringLiteral("您确定要退货吗?");

// "TH" followed by the stamp of the moment the return was started, or of the first later second no
// posted document uses and that differs from the page's own unposted return.
QString newReturnNumber(const QDateTime& moment, const QString& unposted = {});

// Empties the return being entered.
Outcome reset();

// The return lines as the grid shows them, in the order they were entered.
db::Table lines();
int lineCount();

// Adds one line of -1 at list price for the item whose number, or else barcode, is the typed text
// (trimmed). No member, stock check, special price or discount is involved in taking goods back.
Outcome scan(const QString& returnNumber, const QString& typed);
// The same for an item picked in the item chooser.
Outcome addItem(const QString& returnNumber, qint64 itemId);

Outcome deleteLine(qint64 lineId);
Outcome clear();

// "修改退货信息": the quantity is typed positive and stored negative; the amount follows.
Outcome modifyLine(qint64 lineId, double quantity, double price);

// Everything a confirmed return writes besides its lines.
struct Posting
{
    QString number;
    qint64 memberId = 0;
    QString memberName; // empty: no member chosen
    int pointsBack = 0; // points the member gives back, as stated by the cashier
    QDate date;
    QString worker;
};

// The checks made before the cashier is asked to confirm: lines first, then the member.
Outcome check(const Posting& posting);

// Posts the return in one transaction: the header, the lines, the member's points and spending taken
// back, and the goods put back into stock; then the entered lines are gone. A failure leaves
// everything as it was and carries the database's message. The return takes its own number, or the
// next free one when another counter has just posted under it; posted says which.
Outcome post(const Posting& posting, QString* posted = nullptr);

} // namespace returns
