#pragma once

#include "output/report_layout.h"

#include <QString>

// The shelf and price label of an item: four captions with the item's name, size, model and sale price, and
// below them the area the item's barcode picture goes into.
namespace output {

// Name of the barcode picture area, for filling it with Layout::setPicture.
inline const QString priceLabelBarcode = QStringLiteral("QRImage1");

// The label filled with the item's values; the price shows as "￥" with thousands separators and two
// decimals (￥1,234.50).
report::Layout priceLabel(const QString& name, const QString& size, const QString& model, double salePrice);

} // namespace output
