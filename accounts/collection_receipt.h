#pragma once

#include "output/report_layout.h"

#include <QDate>
#include <QString>

// The receipt of a payment taken against a receivable (QuickRep9): who paid, for which credit sale,
// how much, to which shop, taken by whom and when.
namespace receivables {

struct Collection
{
    QString customer;
    QString saleNumber;
    double amount = 0;
    QString shopName;
    QString operatorName;
    QDate date;
};

output::report::Layout collectionReceipt(const Collection& collection);

} // namespace receivables
