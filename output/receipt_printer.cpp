#include "output/receipt_printer.h"

#include "output/report_printer.h"
#include "session/operator_session.h"
#include "widgets/messages.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString noSuchSale = u"没有找到该销售单！"_s;

// Shows the receipt the way its mode asks for. A database error reading the sale is shown and nothing
// is printed; the sale itself is not touched.
bool putOnPaper(QWidget* parent, ReceiptMode mode, const std::function<std::optional<Receipt>()>& build)
{
    std::optional<Receipt> receipt;
    try {
        receipt = build();
    } catch (const db::Error& e) {
        messages::error(parent, e.message());
        return false;
    }
    if (!receipt) {
        messages::info(parent, noSuchSale);
        return false;
    }
    if (mode == ReceiptMode::Small)
        return printReportNow(parent, receipt->layout, receipt->rows);
    previewReport(parent, receipt->layout, receipt->rows);
    return true;
}

} // namespace

bool printCheckoutReceipt(QWidget* parent, const QString& saleNumber, ReceiptMode mode,
                          const CheckoutSlipValues& values)
{
    return putOnPaper(parent, mode, [&] { return checkoutReceipt(saleNumber, mode, values); });
}

bool printReprintReceipt(QWidget* parent, const QString& saleNumber, ReceiptMode mode)
{
    const QString operatorName = OperatorSession::current().trimmedName();
    return putOnPaper(parent, mode, [&] { return reprintReceipt(saleNumber, mode, operatorName); });
}

} // namespace output
