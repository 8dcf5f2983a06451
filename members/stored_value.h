#pragma once

#include "db/outcome.h"
#include "db/query.h"
#include "members/members.h"

#include <QDate>
#include <QString>

// Stored value: money a member pays in advance and spends at the counter. The balance is the member's
// fczamt; every payment in is a top-up record in t_vipamt.
namespace storedvalue {

inline const QString noMemberText = QStringLiteral("您还未选择会员，请先选择会员！");
inline const QString notPositiveText = QStringLiteral("输入不合法，充值金额必须大于零！");

// Top-ups whose member's card number or name contains the trimmed text, with the member's current
// balance, from view_vipamt.
db::Query searchTopUps(members::SearchField field, const QString& text);

struct TopUp
{
    qint64 memberId = 0; // 0: no member chosen
    double amount = 0;
    QDate date;
    QString note;
};

// Adds the amount to the member's balance and writes the record, both or neither.
Outcome recordTopUp(const TopUp& topUp);
// Removes the record only: the balance keeps what the top-up added.
Outcome deleteTopUp(qint64 topUpId);

} // namespace storedvalue
