#include "output/barcode.h"

#include <QFont>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString cannotEncode = u"条码“%1”含有不能印成条码的字符，标签不带条码。"_s;
const QString tooLong = u"条码“%1”太长，标签上放不下，标签不带条码。"_s;

constexpr double millimetresPerInch = 25.4;
// The usual module of retail symbols, and the narrowest counter scanners are made to read (5 mil). A
// thermal label printer of 203 dpi prints one dot as 0.125 mm: one dot a module is what lets a long code
// fit its label.
constexpr double widestModuleMm = 0.33;
constexpr double narrowestModuleMm = 0.125;
// Zint's vector units at this scale are one module each.
constexpr float unitsPerModule = 1.0f;

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The EAN check digit: weights 3 and 1 alternate from the digit next to it, leftwards.
bool checkDigitFits(const QString& digits)
{
    int sum = 0;
    const auto last = digits.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const int digit = digits.at(last - 1 - i).unicode() - u'0';
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 == digits.at(last).unicode() - u'0';
}

struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Encodes the text with bars of the given height in modules; null when Zint refuses it.
Symbol encoded(BarcodeKind kind, const QByteArray& data, float barHeight)
{
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = kind == BarcodeKind::Code128 ? BARCODE_CODE128 : BARCODE_EANX;
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->scale = 0.5f * unitsPerModule;
    symbol->height = barHeight;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 1;
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size())) >= ZINT_ERROR)
        return {};
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        return {};
    return symbol;
}

QImage drawn(const zint_symbol& symbol, int dotsPerModule, int dotsPerInch, BarcodeKind kind)
{
    const zint_vector& vector = *symbol.vector;
    const double dots = dotsPerModule / unitsPerModule;
    QImage image(static_cast<int>(std::ceil(vector.width * dots)),
                 static_cast<int>(std::ceil(vector.height * dots)), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / millimetresPerInch * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Bars fall on whole dots, so they are drawn without smoothing.
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next) {
        painter.fillRect(QRect(static_cast<int>(std::lround(r->x * dots)),
                               static_cast<int>(std::lround(r->y * dots)),
                               static_cast<int>(std::lround(r->width * dots)),
                               static_cast<int>(std::lround(r->height * dots))),
                         Qt::black);
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(kind == BarcodeKind::Code128 ? u"DejaVu Sans"_s : u"DejaVu Sans Mono"_s);
    font.setStyleHint(kind == BarcodeKind::Code128 ? QFont::SansSerif : QFont::Monospace);
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = vector.strings; s; s = s->next) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(s->fsize * dots * 0.9))));
        painter.setFont(font);
        const QString words = QString::fromLatin1(reinterpret_cast<const char*>(s->text), s->length);
        const double width = painter.fontMetrics().horizontalAdvance(words);
        const double anchor = s->x * dots;
        const double left = s->halign == 1 ? anchor : s->halign == 2 ? anchor - width : anchor - width / 2;
        painter.drawText(QPointF(left, s->y * dots), words);
    }
    return image;
}

} // namespace

BarcodeKind barcodeKindOf(const QString& text)
{
    if (text.isEmpty())
        return BarcodeKind::None;
    if (allDigits(text) && text.size() == 13 && checkDigitFits(text))
        return BarcodeKind::Ean13;
    if (allDigits(text) && text.size() == 8 && checkDigitFits(text))
        return BarcodeKind::Ean8;
    // Outside printable ASCII a scanner's keyboard output depends on its settings and would not give
    // the text back.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
    return plain ? BarcodeKind::Code128 : BarcodeKind::None;
}

BarcodePicture barcodePicture(const QString& text, int dotsPerInch, const QSizeF& areaMillimetres)
{
    BarcodePicture picture;
    if (text.isEmpty())
        return picture;
    const BarcodeKind kind = barcodeKindOf(text);
    if (kind == BarcodeKind::None) {
        picture.problem = cannotEncode.arg(text);
        return picture;
    }
    // Zint computes the EAN check digit itself from the others; the text's own was checked above.
    const QByteArray data = kind == BarcodeKind::Code128 ? text.toLatin1() : text.chopped(1).toLatin1();

    const double dotsPerMm = dotsPerInch / millimetresPerInch;
    const int widest = std::max(1, static_cast<int>(std::lround(widestModuleMm * dotsPerMm)));
    const int narrowest = std::max(1, static_cast<int>(std::ceil(narrowestModuleMm * dotsPerMm - 1e-9)));
    const double areaWidthDots = areaMillimetres.width() * dotsPerMm;
    const double areaHeightDots = areaMillimetres.height() * dotsPerMm;

    constexpr float firstHeight = 20;
    Symbol symbol = encoded(kind, data, firstHeight);
    if (!symbol) {
        picture.problem = cannotEncode.arg(text);
        return picture;
    }
    const int dotsPerModule = std::min(
        widest, static_cast<int>(std::floor(areaWidthDots / (symbol->vector->width / unitsPerModule))));
    if (dotsPerModule < narrowest) {
        picture.problem = tooLong.arg(text);
        return picture;
    }
    // The bars take what height the area leaves after the text under them.
    const float textHeight = symbol->vector->height / unitsPerModule - firstHeight;
    const auto areaModules = static_cast<float>(std::floor(areaHeightDots / dotsPerModule));
    const float barHeight = std::max(5.0f, areaModules - textHeight - 1);
    symbol = encoded(kind, data, barHeight);
    if (!symbol) {
        picture.problem = cannotEncode.arg(text);
        return picture;
    }
    picture.image = drawn(*symbol, dotsPerModule, dotsPerInch, kind);
    picture.kind = kind;
    return picture;
}

} // namespace output
