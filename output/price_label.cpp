#include "output/price_label.h"

#include "db/text_format.h"

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString nameCaption = u"品名："_s;
const QString sizeCaption = u"规格："_s;
const QString modelCaption = u"型号："_s;
const QString priceCaption = u"单价："_s;
const QString currency = u"￥"_s;

// Millimetres.
constexpr double captionLeft = 1.32;
constexpr double valueLeft = 11.91;
constexpr double rowTops[] = {1.32, 5.82, 10.32, 14.82};

} // namespace

report::Layout priceLabel(const QString& name, const QString& size, const QString& model, double salePrice)
{
    report::Layout label(QSizeF(80.0, 46.0), QMarginsF(5.0, 5.0, 5.0, 5.0));
    label.title.height = 34.66;
    // Its texts are 12 pixels high, 9 points.
    const QFont font = printFont(pointsOfPixels(12));
    const QString captions[] = {nameCaption, sizeCaption, modelCaption, priceCaption};
    const QString values[] = {name, size, model, currency + text::thousands2(salePrice)};
    const QString valueNames[] = {u"QRLabelName"_s, u"QRLabelSize"_s, u"QRLabelModel"_s, u"QRLabelPrice"_s};
    for (int i = 0; i < 4; ++i) {
        label.title.elements << report::text({}, captionLeft, rowTops[i], font, captions[i]);
        label.title.elements << report::text(valueNames[i], valueLeft, rowTops[i], font, values[i]);
    }
    label.title.elements << report::picture(priceLabelBarcode, 0.53, 17.99, 68.53, 16.67);
    return label;
}

} // namespace output
