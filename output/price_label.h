#pragma once

#include "output/report_layout.h"

#include <QString>

// The shelf and price label of an item: four captions with the item's name, size, model and sale price, and
// below them the area the item's barcode picture goes into.
namespace output {

// Name of the barcode picture area, for filling it with Layout::setPicture.
inline const QString priceLabelBarcode = QStringLiteral("QRImage1");
// The label paper the layout is drawn for, in millimetres.
inline constexpr QSizeF priceLabelPaper(80.0, 46.0);

// The label filled with the item's values; the price shows as "￥" with thousands separators and two
// decimals (￥1,234.50).
report::Layout priceLabel(const QString& name, const QString& size, const QString& model, double salePrice);

// What a label shows of an item.
struct LabelItem
{
    QString barcode;
    QString name;
    QString size;
    QString model;
    double salePrice = 0;
};

struct PriceLabelPage
{
    report::Layout layout;
    // Why the label carries no barcode although the item has a barcode text; empty otherwise.
    QString problem;
};

// The label with its barcode drawn for a printer of the given resolution. On paper of another size the
// layout grows or shrinks to the paper, while the barcode keeps the module width it would have anyway.
PriceLabelPage priceLabelPage(const LabelItem& item, int dotsPerInch,
                              const QSizeF& paperMillimetres = priceLabelPaper);

} // namespace output
