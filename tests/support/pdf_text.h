#pragma once

#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reading printouts back: the text of a PDF as pdftotext lays it out (pages end with a form feed),
// with the look-alike characters the CJK faces map their glyphs to folded back to the ideographs.
// Empty when pdftotext is missing or fails.
QString pdfText(const QString& pdf);
// The pages of such a text, without the empty tail.
QStringList pagesOf(const QString& text);
// The texts in this order on one line of the laid-out text, blanks between them.
QRegularExpression rowPattern(const QStringList& cells);
// The CJK look-alikes of a text read from a PDF folded back to the ideographs.
QString foldedLookAlikes(QString text);

// Where each word of a PDF stands, in points from the page's top-left corner, as pdftotext -bbox reads it.
struct PdfWord
{
    QString text;
    QRectF box;
};
struct PdfPage
{
    QSizeF size;
    QList<PdfWord> words;
};
// Empty when pdftotext is missing or fails.
QList<PdfPage> pdfWords(const QString& pdf);
