#include "output/price_label.h"

#include "db/text_format.h"
#include "output/barcode.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>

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
// The barcode sits a little lower than the price line's own height, so the bars never touch the price.
constexpr double barcodeLeft = 0.53;
constexpr double barcodeTop = 19.33;
constexpr QSizeF barcodeArea(68.53, 16.67);

constexpr double rowPitch = 4.5;
constexpr double margin = 5.0;
constexpr double smallestPoints = 6.0;

// A value set smaller until it fits the label's width (a long name), and cut at the margin when even the
// smallest size does not fit, rather than running off the paper.
report::Element valueText(const QString& name, double top, QFont font, const QString& words)
{
    const double width = priceLabelPaper.width() - 2 * margin - valueLeft;
    // Measured at a printer's resolution, where the fonts' sizes are exact.
    constexpr int dotsPerInch = 600;
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    probe.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    const double needed = QFontMetricsF(font, &probe).horizontalAdvance(words) / dotsPerInch * 25.4;
    // The faces the printout falls back to for Chinese run a little wider than the measure says.
    const double room = width * 0.94;
    if (needed > room)
        font.setPointSizeF(std::max(smallestPoints, font.pointSizeF() * room / needed));
    report::Element e = report::text(name, valueLeft, top, font, words);
    e.area.setSize(QSizeF(width, rowPitch));
    return e;
}

report::Layout scaled(const report::Layout& label, double factor, const QSizeF& paper)
{
    const QMarginsF m = label.margins();
    report::Layout result(
        paper, QMarginsF(m.left() * factor, m.top() * factor, m.right() * factor, m.bottom() * factor));
    result.title.height = label.title.height * factor;
    for (report::Element e : label.title.elements) {
        e.area = QRectF(e.area.topLeft() * factor, e.area.size() * factor);
        e.font.setPointSizeF(e.font.pointSizeF() * factor);
        result.title.elements << e;
    }
    return result;
}

} // namespace

report::Layout priceLabel(const QString& name, const QString& size, const QString& model, double salePrice)
{
    report::Layout label(priceLabelPaper, QMarginsF(margin, margin, margin, margin));
    label.title.height = barcodeTop + barcodeArea.height();
    // Its texts are 12 pixels high, 9 points.
    const QFont font = printFont(pointsOfPixels(12));
    const QString captions[] = {nameCaption, sizeCaption, modelCaption, priceCaption};
    const QString values[] = {name, size, model, currency + text::thousands2(salePrice)};
    const QString valueNames[] = {u"QRLabelName"_s, u"QRLabelSize"_s, u"QRLabelModel"_s, u"QRLabelPrice"_s};
    for (int i = 0; i < 4; ++i) {
        label.title.elements << report::text({}, captionLeft, rowTops[i], font, captions[i]);
        label.title.elements << valueText(valueNames[i], rowTops[i], font, values[i]);
    }
    label.title.elements << report::picture(priceLabelBarcode, barcodeLeft, barcodeTop, barcodeArea.width(),
                                            barcodeArea.height());
    return label;
}

PriceLabelPage priceLabelPage(const LabelItem& item, int dotsPerInch, const QSizeF& paperMillimetres)
{
    PriceLabelPage page{priceLabel(item.name, item.size, item.model, item.salePrice), {}};
    QSizeF area = barcodeArea;
    if (!paperMillimetres.isEmpty() && paperMillimetres != priceLabelPaper) {
        const double factor = std::min(paperMillimetres.width() / priceLabelPaper.width(),
                                       paperMillimetres.height() / priceLabelPaper.height());
        page.layout = scaled(page.layout, factor, paperMillimetres);
        area *= factor;
    }
    const BarcodePicture barcode = barcodePicture(item.barcode, dotsPerInch, area);
    page.problem = barcode.problem;
    if (!barcode.image.isNull())
        page.layout.setPicture(priceLabelBarcode, barcode.image);
    return page;
}

} // namespace output
