/*
 * Builds the printable layout of a collection receipt from one Collection. A title band holds the
 * heading and three ruled boxes: customer and sale number, the fixed reason, and the amount. A
 * summary band holds the shop, the operator and the date. All positions are in millimetres on the
 * paper set up below, and the function only returns the layout; previewing or printing it is left
 * to the caller.
 */
#include "accounts/collection_receipt.h"

#include "db/text_format.h"
#include "db/values.h"

using namespace Qt::StringLiterals;

namespace receivables {

namespace {
const QString titleText = u"商品销售客户收款单(收据)"_s;
const QString customerCaption = u"收款客户："_s;
const QString saleNumberCaption = u"原销售单号："_s;
const QString reasonCaption = u"收款是由："_s;
const QString reasonText = u"所收款项是客户从这里拿货赊账的商品款"_s;
const QString amountCaption = u"收款金额："_s;
const QString shopCaption = u"收款单位："_s;
const QString operatorCaption = u"收款人："_s;
const QString dateCaption = u"收款日期："_s;

// Millimetres: paper 163.2 × 85.2 with 5 all round; the boxes run across the printable width.
constexpr double paperWidth = 163.2;
constexpr double paperHeight = 85.2;
constexpr double margin = 5.0;
// Each box starts 1.1 in from the left margin and is 150 wide, so it ends at 151.1. That is inside
// the printable width of 153.2, which is 163.2 less two margins of 5.
constexpr double boxLeft = 1.1;
constexpr double boxWidth = 150.0;
constexpr double rowHeight = 6.1;
constexpr double inset = 1.2;
} // namespace

output::report::Layout collectionReceipt(const Collection& collection)
{
    using namespace output;
    report::Layout slip(QSizeF(paperWidth, paperHeight), QMarginsF(margin, margin, margin, margin));
    const QFont big = printFont(24);
    const QFont normal = printFont(10);

    slip.title.height = 60.6;
    slip.title.elements = {
        report::text({}, 25.4, 3.7, big, titleText),
        report::box(boxLeft, 18.8, boxWidth, rowHeight),
        report::text(u"QRLabelCustomer"_s, boxLeft + inset, 18.8 + inset, normal,
                     customerCaption + collection.customer),
        report::text(u"QRLabelNumber"_s, 80.0, 18.8 + inset, normal,
                     saleNumberCaption + collection.saleNumber),
        report::box(boxLeft, 24.9, boxWidth, 28.3),
        report::text({}, boxLeft + inset, 24.9 + inset, normal, reasonCaption),
        report::text({}, 22.0, 24.9 + inset, normal, reasonText),
        report::box(boxLeft, 52.9, boxWidth, rowHeight),
        report::text(u"QRLabelAmount"_s, boxLeft + inset, 52.9 + inset, normal,
                     amountCaption + text::number(collection.amount)),
    };
    slip.summary.height = 13.0;
    slip.summary.elements = {
        report::text(u"QRLabelShop"_s, 1.9, 3.0, normal, shopCaption + collection.shopName),
        report::text(u"QRLabelOperator"_s, 60.6, 3.0, normal, operatorCaption + collection.operatorName),
        report::text({}, 113.8, 3.0, normal, dateCaption),
        report::text(u"QRLabelDate"_s, 130.2, 3.0, normal, db::dateText(collection.date)),
    };
    return slip;
}

} // namespace receivables
