#include "output/report_layout.h"

#include "db/text_format.h"
#include "db/values.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace output {

QFont printFont(double pointSize, bool bold)
{
    // Without 宋体, Latin letters and digits come from a Latin face and only the Chinese from a CJK face: the
    // CJK faces draw digits after a letter ("A002") with glyphs a PDF cannot map back to text, so item
    // numbers could not be searched or copied from a printed list.
    QFont font;
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"NSimSun"_s, u"DejaVu Serif"_s, u"Liberation Serif"_s,
                      u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s,
                      u"Droid Sans Fallback"_s});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QList<TextLines::Face> TextLines::facesOf(const QFont& font)
{
    const QPaintDevice* device = m_painter.device();
    const QString key = font.key() + u'|' + font.families().join(u',') + u'|' +
                        QString::number(device->logicalDpiX()) + u'x' +
                        QString::number(device->logicalDpiY());
    const auto found = m_faces.constFind(key);
    if (found != m_faces.constEnd())
        return *found;
    QList<Face> faces;
    for (const QString& family : font.families()) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        QFont single(font);
        single.setFamilies({family});
        faces << Face{single, QFontMetricsF(single, device), QRawFont::fromFont(single)};
    }
    if (faces.isEmpty())
        faces << Face{font, QFontMetricsF(font, device), QRawFont::fromFont(font)};
    m_faces.insert(key, faces);
    return faces;
}

void TextLines::draw(const QRectF& area, Qt::Alignment alignment, const QString& text)
{
    const QFont base = m_painter.font();
    const QList<Face> faces = facesOf(base);

    struct Stretch
    {
        int face;
        QString text;
    };
    QList<Stretch> stretches;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const qsizetype length = pair ? 2 : 1;
        int face = 0;
        for (int f = 0; f < faces.size(); ++f) {
            // The raw face: the metrics would also count the characters of Qt's fallback faces.
            if (faces.at(f).raw.supportsCharacter(code)) {
                face = f;
                break;
            }
        }
        if (stretches.isEmpty() || stretches.last().face != face)
            stretches << Stretch{face, {}};
        stretches.last().text += text.mid(i, length);
        i += length;
    }

    double width = 0;
    for (const Stretch& s : std::as_const(stretches))
        width += faces.at(s.face).metrics.horizontalAdvance(s.text);
    const QFontMetricsF& lead = faces.first().metrics;
    const double height = lead.ascent() + lead.descent();
    double x = area.left();
    if (alignment & Qt::AlignRight)
        x = area.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    double top = area.top();
    if (alignment & Qt::AlignBottom)
        top = area.bottom() - height;
    else if (alignment & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    const double baseline = top + lead.ascent();
    for (const Stretch& s : std::as_const(stretches)) {
        m_painter.setFont(faces.at(s.face).font);
        m_painter.drawText(QPointF(x, baseline), s.text);
        x += faces.at(s.face).metrics.horizontalAdvance(s.text);
    }
    m_painter.setFont(base);
}

namespace report {

Element text(const QString& name, double left, double top, const QFont& font, const QString& words)
{
    Element e;
    e.kind = ElementKind::Text;
    e.name = name;
    e.area = QRectF(left, top, 0, 0);
    e.text = words;
    e.font = font;
    return e;
}

Element field(const QString& column, double left, double top, const QFont& font, const QString& mask)
{
    Element e;
    e.kind = ElementKind::Field;
    e.area = QRectF(left, top, 0, 0);
    e.text = column;
    e.mask = mask;
    e.font = font;
    return e;
}

Element date(double left, double top, const QFont& font)
{
    Element e;
    e.kind = ElementKind::Date;
    e.area = QRectF(left, top, 0, 0);
    e.font = font;
    return e;
}

Element rule(double left, double top, double width, double height)
{
    Element e;
    e.kind = ElementKind::Rule;
    e.area = QRectF(left, top, width, height);
    return e;
}

Element box(double left, double top, double width, double height)
{
    Element e;
    e.kind = ElementKind::Box;
    e.area = QRectF(left, top, width, height);
    return e;
}

Element picture(const QString& name, double left, double top, double width, double height)
{
    Element e;
    e.kind = ElementKind::Picture;
    e.name = name;
    e.area = QRectF(left, top, width, height);
    return e;
}

Layout::Layout(const QSizeF& paperMillimetres, const QMarginsF& marginMillimetres)
    : m_paper(paperMillimetres), m_margins(marginMillimetres)
{
}

QPageLayout Layout::pageLayout() const
{
    // An exact size: a fuzzy match could turn a label into the nearest standard paper.
    const QPageSize size(m_paper, QPageSize::Millimeter, {}, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, m_margins, QPageLayout::Millimeter);
}

bool Layout::setText(const QString& name, const QString& words)
{
    bool found = false;
    for (Band* band : {&title, &detail, &summary}) {
        for (Element& e : band->elements) {
            if (e.kind == ElementKind::Text && e.name == name) {
                e.text = words;
                found = true;
            }
        }
    }
    return found;
}

bool Layout::setPicture(const QString& name, const QImage& image)
{
    bool found = false;
    for (Band* band : {&title, &detail, &summary}) {
        for (Element& e : band->elements) {
            if (e.kind == ElementKind::Picture && e.name == name) {
                e.picture = image;
                found = true;
            }
        }
    }
    return found;
}

QString Layout::textOf(const QString& name) const
{
    for (const Band* band : {&title, &detail, &summary}) {
        for (const Element& e : band->elements) {
            if (e.kind == ElementKind::Text && e.name == name)
                return e.text;
        }
    }
    return {};
}

namespace {

constexpr double millimetresPerInch = 25.4;
// A box's outline, as thin as a printed cell line.
constexpr double boxLineMillimetres = 0.2;
// Pictures that do not say their resolution were made for the screen.
constexpr double screenDotsPerMillimetre = 96.0 / millimetresPerInch;

void paintElement(QPainter& painter, TextLines& lines, double dotsPerMm, const QPointF& bandOrigin,
                  const Element& e, const db::Table& rows, int row)
{
    const QRectF area(bandOrigin.x() + e.area.x() * dotsPerMm, bandOrigin.y() + e.area.y() * dotsPerMm,
                      e.area.width() * dotsPerMm, e.area.height() * dotsPerMm);
    switch (e.kind) {
    case ElementKind::Text:
    case ElementKind::Field:
    case ElementKind::Date: {
        QString words;
        if (e.kind == ElementKind::Text)
            words = e.text;
        else if (e.kind == ElementKind::Date)
            words = db::dateText(QDate::currentDate());
        else if (row >= 0 && row < rows.rowCount())
            words = ::text::masked(rows.value(row, e.text), e.mask);
        painter.setFont(e.font);
        painter.setPen(Qt::black);
        if (e.area.width() <= 0) {
            lines.draw(QRectF(area.topLeft(), QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop, words);
        } else {
            painter.save();
            painter.setClipRect(area);
            lines.draw(area, e.alignment, words);
            painter.restore();
        }
        break;
    }
    case ElementKind::Rule:
        painter.fillRect(area, Qt::black);
        break;
    case ElementKind::Box:
        painter.setPen(QPen(Qt::black, boxLineMillimetres * dotsPerMm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        break;
    case ElementKind::Picture: {
        if (e.picture.isNull())
            break;
        const double ownDotsPerMm =
            e.picture.dotsPerMeterX() > 0 ? e.picture.dotsPerMeterX() / 1000.0 : screenDotsPerMillimetre;
        const QSizeF ownSize(e.picture.width() / ownDotsPerMm * dotsPerMm,
                             e.picture.height() / ownDotsPerMm * dotsPerMm);
        painter.save();
        if (!area.isEmpty())
            painter.setClipRect(area);
        painter.drawImage(QRectF(area.topLeft(), ownSize), e.picture);
        painter.restore();
        break;
    }
    }
}

// Lays the bands down one after the other and turns the page when the next band does not fit.
struct Run
{
    QPainter& painter;
    double dotsPerMm;
    QPointF origin;
    double pageHeightMm;
    std::function<bool()> nextPage;
    TextLines lines{painter};
    double y = 0;
    int pages = 1;
    bool ok = true;

    void band(const Band& b, const db::Table& rows, int row)
    {
        if (b.height <= 0 || !ok)
            return;
        if (y > 0 && y + b.height > pageHeightMm + 1e-6) {
            ok = nextPage();
            if (!ok)
                return;
            y = 0;
            ++pages;
        }
        const QPointF bandOrigin(origin.x(), origin.y() + y * dotsPerMm);
        for (const Element& e : b.elements)
            paintElement(painter, lines, dotsPerMm, bandOrigin, e, rows, row);
        y += b.height;
    }

    int all(const Layout& layout, const db::Table& rows)
    {
        const int first = rows.rowCount() > 0 ? 0 : -1;
        band(layout.title, rows, first);
        for (int r = 0; r < rows.rowCount(); ++r)
            band(layout.detail, rows, r);
        band(layout.summary, rows, first);
        return ok ? pages : 0;
    }
};

} // namespace

int paint(QPagedPaintDevice* device, const Layout& layout, const db::Table& rows)
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    const double dotsPerMm = device->logicalDpiY() / millimetresPerInch;
    // The painter of a printer or PDF writer starts at the top-left corner inside the margins.
    Run run{painter, dotsPerMm, QPointF(0, 0), device->height() / dotsPerMm,
            [device] { return device->newPage(); }};
    const int pages = run.all(layout, rows);
    return painter.end() ? pages : 0;
}

int paintPages(QPagedPaintDevice* device, const QList<Layout>& pages)
{
    QPainter painter;
    if (!device || pages.isEmpty() || !painter.begin(device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    const double dotsPerMm = device->logicalDpiY() / millimetresPerInch;
    int painted = 0;
    for (const Layout& layout : pages) {
        if (painted > 0 && !device->newPage())
            break;
        Run run{painter, dotsPerMm, QPointF(0, 0), device->height() / dotsPerMm, [] { return false; }};
        if (run.all(layout, {}) == 0)
            break;
        ++painted;
    }
    return painter.end() && painted == pages.size() ? painted : 0;
}

bool renderPdf(const QString& path, const Layout& layout, const db::Table& rows)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(u"澄川云舟店面管理系统"_s);
    if (!writer.setPageLayout(layout.pageLayout()))
        return false;
    return paint(&writer, layout, rows) > 0;
}

QList<QImage> renderImages(const Layout& layout, const db::Table& rows, int dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / millimetresPerInch;
    const QSize pixels(static_cast<int>(std::lround(layout.paper().width() * dotsPerMm)),
                       static_cast<int>(std::lround(layout.paper().height() * dotsPerMm)));
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerMm * 1000));
    QList<QImage> pages;
    QPainter painter;
    // The painter lets go of a page before the list grows, as growing may move the images.
    const auto startPage = [&] {
        if (painter.isActive())
            painter.end();
        QImage page(pixels, QImage::Format_RGB32);
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        page.fill(Qt::white);
        pages << page;
        if (!painter.begin(&pages.last()))
            return false;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        return true;
    };
    if (!startPage())
        return {};
    const QPointF origin(layout.margins().left() * dotsPerMm, layout.margins().top() * dotsPerMm);
    const double heightMm = layout.paper().height() - layout.margins().top() - layout.margins().bottom();
    Run run{painter, dotsPerMm, origin, heightMm, startPage};
    run.all(layout, rows);
    painter.end();
    return pages;
}

} // namespace report

} // namespace output
