#pragma once

#include "db/query.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace output {

// The face every printout asks for is 宋体. A machine without it prints with the Chinese faces it has, so a
// slip never comes out as empty boxes.
QFont printFont(double pointSize, bool bold = false);

// Printout sizes given in screen pixels (96 to the inch) as points, the unit a font keeps on any device.
inline double pointsOfPixels(double pixels)
{
    return pixels * 72.0 / 96.0;
}

// Draws single lines of text in the painter's font with the baseline where the font's own face puts it, so
// captions, numbers and Chinese drawn from different faces line up along a row. Each stretch of a line is
// drawn in one installed face, the first of the font's faces that has its characters, rather than leaving
// the choice to Qt's fallback, which a print preview replays at the wrong size. One is made per printout:
// it keeps the faces it looked up, as a long list draws the same few fonts thousands of times.
class TextLines
{
public:
    explicit TextLines(QPainter& painter) : m_painter(painter) {}
    // The alignment places the line inside the area; nothing is cut off.
    void draw(const QRectF& area, Qt::Alignment alignment, const QString& text);
    // How wide draw() lays the line out, in the painter's font and device units.
    double width(const QString& text);
    // The distance from one line to the next in the painter's font.
    double lineHeight();
    // The text broken into lines no wider than width: between Chinese characters, at blanks, and inside a
    // Latin word only when the word alone is wider than the line.
    QStringList wrap(const QString& text, double width);

private:
    struct Face
    {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
    };
    struct Stretch
    {
        int face;
        QString text;
    };
    QList<Face> facesOf(const QFont& font);
    // The text cut into runs that one face draws.
    QList<Stretch> stretchesOf(const QList<Face>& faces, const QString& text) const;

    QPainter& m_painter;
    QHash<QString, QList<Face>> m_faces;
};


namespace report {

enum class ElementKind
{
    // A free text, set by name before the run.
    Text,
    // The value of a column of the current data row under a display mask.
    Field,
    // Today's date, taken when the slip is painted.
    Date,
    // A filled rectangle: a horizontal or vertical line of the given thickness.
    Rule,
    // The outline of a rectangle.
    Box,
    // An image drawn at its own size from the area's top-left corner, cut at the area's edges.
    Picture,
};

// One thing on a band. The area is in millimetres from the band's top-left corner; a text or field of zero
// width grows with its content.
struct Element
{
    ElementKind kind = ElementKind::Text;
    QString name;
    QRectF area;
    // A text's words, or the column a field shows.
    QString text;
    QString mask;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QImage picture;
    // A text or field that grows wraps its words inside its width, and the band grows with its lines:
    // whatever lies below it moves down. A box that grows stretches with the texts that start inside it.
    bool grows = false;
};

Element text(const QString& name, double left, double top, const QFont& font, const QString& words = {});
Element field(const QString& column, double left, double top, const QFont& font, const QString& mask = {});
Element date(double left, double top, const QFont& font);
Element rule(double left, double top, double width, double height);
Element box(double left, double top, double width, double height);
Element picture(const QString& name, double left, double top, double width, double height);
// The element held to a width, its words placed by the alignment (numbers to the right of their column).
Element within(Element e, double width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
// The text or field wrapped inside the width, or the box stretched with the lines inside it.
Element growing(Element e, double width = 0);

// A band and its height in millimetres; a band of height 0 is left out.
struct Band
{
    double height = 0;
    QList<Element> elements;
};

// A slip: the title band once at the top, the detail band once per data row, the summary band once at the
// end, on paper of a size in millimetres. A band that no longer fits the page starts the next one. On a
// roll, the paper is as long as the bands need: one continuous page, however many rows.
class Layout
{
public:
    Layout(const QSizeF& paperMillimetres, const QMarginsF& marginMillimetres);

    // The page for these rows: the paper, or on a roll the paper's width and the length the rows need.
    QPageLayout pageLayout(const db::Table& rows = {}) const;
    QSizeF paper(const db::Table& rows = {}) const;
    QMarginsF margins() const { return m_margins; }
    bool roll() const { return m_roll; }
    void setRoll(bool roll) { m_roll = roll; }

    Band title;
    Band detail;
    Band summary;

    // Fill the named free texts and pictures of every band; false when the layout has no such element.
    bool setText(const QString& name, const QString& words);
    bool setPicture(const QString& name, const QImage& image);
    QString textOf(const QString& name) const;

private:
    QSizeF m_paper;
    QMarginsF m_margins;
    bool m_roll = false;
};

// Paints the slip onto a printer or PDF writer, whose page layout the caller has set. Fields outside the
// detail band show the first row. Returns the number of pages, 0 when the device could not be painted on.
int paint(QPagedPaintDevice* device, const Layout& layout, const db::Table& rows = {});
// Paints each layout on a page of its own (the labels of a delivery); a layout that needs a second page
// fails the whole. Returns the number of pages, 0 on failure.
int paintPages(QPagedPaintDevice* device, const QList<Layout>& pages);
bool renderPdf(const QString& path, const Layout& layout, const db::Table& rows = {});
// Each page as a whole sheet, margins included, at the given resolution.
QList<QImage> renderImages(const Layout& layout, const db::Table& rows = {}, int dotsPerInch = 300);

} // namespace report

} // namespace output
