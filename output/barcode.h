#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// The barcode of an item as a picture, drawn by Zint. The symbology follows the text so that a scanner
// reading the label types exactly the item's barcode text, never a digit more or less: EAN-13 for 13
// digits with a correct check digit, EAN-8 for 8 digits with a correct check digit, Code 128 for any
// other text of printable ASCII characters.
namespace output {

enum class BarcodeKind
{
    None, // no text, or a text no scanner would type back exactly
    Ean13,
    Ean8,
    Code128,
};

BarcodeKind barcodeKindOf(const QString& text);

struct BarcodePicture
{
    // Bars, quiet zones and the human-readable text under the bars; null when there is no barcode.
    QImage image;
    BarcodeKind kind = BarcodeKind::None;
    // Why a text that was given has no barcode, in the operator's words; empty otherwise.
    QString problem;
};

// Draws the barcode dot for dot at a printer's resolution (each module a whole number of dots, the
// picture carrying that resolution), as wide as the area allows up to the usual module of 0.33 mm and
// as high as the area.
BarcodePicture barcodePicture(const QString& text, int dotsPerInch, const QSizeF& areaMillimetres);

} // namespace output
