#pragma once

#include "output/receipts.h"

#include <QString>

class QWidget;

// Puts sale receipts on paper: the small slip at once on the default printer, the document in a modal
// preview. A missing printer or a failed print is told to the operator and never touches the sale,
// which is already posted when these run.
namespace output {

// The receipt of a sale just posted, called by the checkout. False when nothing was printed (the
// operator has been told why).
bool printCheckoutReceipt(QWidget* parent, const QString& saleNumber, ReceiptMode mode,
                          const CheckoutSlipValues& values = {});

// The reprint of a posted sale from the records page, with the operator logged in now as the issuer.
// The records page asks its own question first. False when nothing was printed.
bool printReprintReceipt(QWidget* parent, const QString& saleNumber, ReceiptMode mode);

} // namespace output
