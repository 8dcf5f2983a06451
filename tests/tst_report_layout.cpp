/*
 * Tests that report layouts print what they should, where they should: value masks, the price
 * label, detail bands repeated per row, page breaks, and rules and pictures at exact pixels, plus
 * printing with no printer and the print preview. Rendered PDFs are read back through the poppler
 * tools via run, and the helpers turn that output into page texts, first-page word positions in
 * millimetres and the sheet size. Raster renders use 254 dpi, so one millimetre of layout is ten
 * pixels. Tests that need poppler skip when it is missing.
 */
#include "db/text_format.h"
#include "output/price_label.h"
#include "output/report_layout.h"
#include "output/report_printer.h"
#include "support/program.h"

#include <QApplication>
#include <QDate>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using db::FieldKind;
using namespace output;

namespace {

// 72 points to the inch over 25.4 mm to the inch, about 2.835; dividing a PDF coordinate by it
// gives millimetres, e.g. 226.77 pt / 2.835 = 80 mm.
constexpr double pointsPerMm = 72.0 / 25.4;

// Skips the test rather than failing it when either tool is not on the path; the do/while(false)
// wrapper lets the macro stand as one statement before a semicolon.
#define REQUIRE_POPPLER()                                                                                    \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||                                      \
            QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())                                          \
            QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed, so slips cannot be read back");  \
    } while (false)

// Returns an empty string when the tool cannot start, takes longer than 60 seconds or exits
// nonzero, so callers then find no pages, words or size and their checks fail.
QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // The CJK faces share one glyph between an ideograph and its look-alike radical, and the PDF maps it
    // back to the radical; the radical's compatibility form is the ideograph.
    for (QChar& c : text) {
        // U+2E80 to U+2FDF holds the CJK radical blocks; characters there without a compatibility
        // form normalize to themselves and stay as they were.
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).front();
    }
    return text;
}

QStringList pagesOf(const QString& pdf)
{
    // pdftotext ends each page with a form feed, so the split leaves one piece per page plus a
    // trailing blank piece; -layout keeps a row's cells on one line, which linePattern relies on.
    QStringList pages = run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}).split(u'\f');
    // An empty tool result splits into one blank piece, which is removed here, so a failed run
    // counts as zero pages.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Where each word of the first page starts, in millimetres from the sheet's top-left corner.
QMap<QString, QPointF> wordPositions(const QString& pdf)
{
    // -bbox prints one word element per word with its box in points; -f 1 -l 1 limits this to the
    // first page.
    const QString html = run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s});
    const QRegularExpression word(uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
    QMap<QString, QPointF> positions;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        // Keyed by the word's text, so a word seen twice keeps only its last position; the words
        // checked here are all different.
        positions.insert(m.captured(3), QPointF(m.captured(1).toDouble() / pointsPerMm,
                                                m.captured(2).toDouble() / pointsPerMm));
    }
    return positions;
}

QSizeF pageSizeMm(const QString& pdf)
{
    // No match returns an invalid size of -1 x -1, which fails any size check.
    const QRegularExpressionMatch m =
        QRegularExpression(uR"(Page size:\s+([\d.]+) x ([\d.]+) pts)"_s).match(run(u"pdfinfo"_s, {pdf}));
    return m.hasMatch()
               ? QSizeF(m.captured(1).toDouble() / pointsPerMm, m.captured(2).toDouble() / pointsPerMm)
               : QSizeF();
}

QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// Row i holds 商品i, quantity 1.5 × i and amount 12.5 × i; row 3 gives 4.5 and 37.5.
db::Table saleLines(int count)
{
    db::Table table;
    table.fields = {u"fname"_s, u"fqty"_s, u"fallmoney"_s};
    table.kinds = {FieldKind::Text, FieldKind::Floating, FieldKind::Floating};
    for (int i = 1; i <= count; ++i)
        table.rows << QVariantList{u"商品%1"_s.arg(i), 1.5 * i, 12.5 * i};
    return table;
}

// A small receipt: a title with a free text, one line per row, and a summary with today's date.
report::Layout receipt(double paperLength)
{
    // 90 mm wide with 5 mm margins, leaving 80 mm across and paperLength − 10 mm of height for the
    // bands.
    report::Layout layout(QSizeF(90, paperLength), QMarginsF(5, 5, 5, 5));
    const QFont font = printFont(9);
    layout.title.height = 10;
    // A named text element with no text of its own; setText fills it in later.
    layout.title.elements << report::text(u"QRLabelTitle"_s, 1, 1, printFont(12, true));
    layout.detail.height = 5;
    layout.detail.elements << report::field(u"fname"_s, 1, 0.8, font)
                           << report::field(u"fqty"_s, 30, 0.8, font)
                           << report::field(u"fallmoney"_s, 55, 0.8, font, u"0.00"_s);
    layout.summary.height = 8;
    layout.summary.elements << report::text({}, 1, 1, font, u"合计："_s) << report::date(50, 1, font);
    return layout;
}

// The cells must appear in order, separated by whitespace and bounded by whitespace or a line end,
// so 商品1 does not match inside 商品10; escaping keeps the dot in 12.50 literal.
QRegularExpression linePattern(const QStringList& cells)
{
    QStringList escaped;
    for (const QString& c : cells)
        escaped << QRegularExpression::escape(c);
    return QRegularExpression(u"(^|\\s)"_s + escaped.join(u"\\s+"_s) + u"(\\s|$)"_s,
                              QRegularExpression::MultilineOption);
}

} // namespace

class ReportLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The whole-number row expects 2.5 under mask 0 to round up to 3, and an empty value stays
    // empty even with a mask.
    void maskedTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two decimals") << QVariant(12.5) << u"0.00"_s << u"12.50"_s;
        QTest::newRow("thousands") << QVariant(1234.5) << u"#,##0.00"_s << u"1,234.50"_s;
        QTest::newRow("as stored keeps every decimal") << QVariant(10.625) << QString() << u"10.625"_s;
        QTest::newRow("whole") << QVariant(2.5) << u"0"_s << u"3"_s;
        QTest::newRow("a text amount") << QVariant(u"7.1"_s) << u"0.00"_s << u"7.10"_s;
        QTest::newRow("empty stays empty") << QVariant() << u"0.00"_s << QString();
    }
    void maskedTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        QCOMPARE(::text::masked(value, mask), shown);
    }

    void priceLabelCarriesItsTextsAtTheirPlaces_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12.5") << 12.5 << u"￥12.50"_s;
        QTest::newRow("1234.5") << 1234.5 << u"￥1,234.50"_s;
    }
    void priceLabelCarriesItsTextsAtTheirPlaces()
    {
        REQUIRE_POPPLER();
        QFETCH(double, price);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"label.pdf"_s);
        QVERIFY(report::renderPdf(pdf, priceLabel(u"苹果A002"_s, u"500克"_s, u"X-1"_s, price)));

        const QSizeF paper = pageSizeMm(pdf);
        // The label sheet must come out at 80 x 46 mm, give or take 0.5 mm.
        QVERIFY2(qAbs(paper.width() - 80) < 0.5 && qAbs(paper.height() - 46) < 0.5,
                 qPrintable(u"%1 x %2"_s.arg(paper.width()).arg(paper.height())));
        QCOMPARE(pagesOf(pdf).size(), 1);

        // Captions at 1.32 mm and values at 11.91 mm inside the 5 mm margin, one row every 4.5 mm.
        const QMap<QString, QPointF> at = wordPositions(pdf);
        const QStringList captions = {u"品名："_s, u"规格："_s, u"型号："_s, u"单价："_s};
        const QStringList values = {u"苹果A002"_s, u"500克"_s, u"X-1"_s, shown};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(at.contains(captions.at(i)), qPrintable(captions.at(i)));
            QVERIFY2(at.contains(values.at(i)), qPrintable(values.at(i)));
            // 6.32 is the 5 mm margin plus the caption's 1.32 mm offset, and 16.91 below is the
            // margin plus 11.91 mm, each within 0.3 mm.
            QVERIFY(qAbs(at.value(captions.at(i)).x() - 6.32) < 0.3);
            QVERIFY(qAbs(at.value(values.at(i)).x() - 16.91) < 0.3);
            const double rowTop = at.value(captions.at(i)).y();
            // Row i sits 4.5 × i mm below the first caption, so 单价 is 13.5 mm below 品名.
            QVERIFY2(qAbs(rowTop - at.value(captions.at(0)).y() - 4.5 * i) < 0.2, qPrintable(captions.at(i)));
        }
        QVERIFY(qAbs(at.value(captions.at(0)).y() - 6.32) < 1.0);
    }

    void detailBandRepeatsForEveryRow()
    {
        REQUIRE_POPPLER();
        report::Layout layout = receipt(100);
        // setText returns true only when a text element of that name exists, as the next line
        // checks with an unknown name.
        QVERIFY(layout.setText(u"QRLabelTitle"_s, u"澄川小店"_s));
        QVERIFY(!layout.setText(u"QRLabelMissing"_s, u"x"_s));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"receipt.pdf"_s);
        QVERIFY(report::renderPdf(pdf, layout, saleLines(3)));
        const QStringList pages = pagesOf(pdf);
        QCOMPARE(pages.size(), 1);
        const QString& text = pages.first();
        // Each later match must start after this one, which fixes the order: title, the lines in
        // row order, then the summary.
        qsizetype previous = text.indexOf(u"澄川小店"_s);
        QVERIFY(previous >= 0);
        const QList<QStringList> lines = {{u"商品1"_s, u"1.5"_s, u"12.50"_s},
                                          {u"商品2"_s, u"3"_s, u"25.00"_s},
                                          {u"商品3"_s, u"4.5"_s, u"37.50"_s}};
        for (const QStringList& line : lines) {
            const QRegularExpressionMatch found = linePattern(line).match(text);
            QVERIFY2(found.hasMatch(), qPrintable(line.join(u' ')));
            QVERIFY(found.capturedStart() > previous);
            previous = found.capturedStart();
        }
        const QRegularExpressionMatch summary = linePattern({u"合计："_s, today()}).match(text);
        QVERIFY(summary.hasMatch());
        QVERIFY(summary.capturedStart() > previous);
    }

    void rowsThatOverflowThePageGoOnTheNext()
    {
        REQUIRE_POPPLER();
        // 40 mm of page: the title and 6 lines on the first page, 8 lines a page after that.
        const report::Layout layout = receipt(50);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"long.pdf"_s);
        QVERIFY(report::renderPdf(pdf, layout, saleLines(20)));
        const QStringList pages = pagesOf(pdf);
        // Six rows on the first page and eight on the second leave six for the third, where the 8
        // mm summary still fits (30 + 8 = 38 of 40 mm); the 100 dpi image render must break the
        // same way.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(report::renderImages(layout, saleLines(20), 100).size(), 3);
        for (int i = 1; i <= 20; ++i) {
            const QRegularExpression line =
                linePattern({u"商品%1"_s.arg(i), text::number(1.5 * i), text::fixed2(12.5 * i)});
            int found = 0;
            for (const QString& page : pages)
                found += page.contains(line) ? 1 : 0;
            // Exactly one page per row means no row is lost or repeated across a page break.
            QVERIFY2(found == 1, qPrintable(line.pattern()));
        }
        // The first break falls between rows 6 and 7.
        QVERIFY(pages.at(0).contains(linePattern({u"商品6"_s})));
        QVERIFY(pages.at(1).contains(linePattern({u"商品7"_s})));
        QVERIFY(!pages.at(0).contains(u"合计："_s));
        QVERIFY(pages.at(2).contains(u"合计："_s));
    }

    void rulesAndPicturesLandWhereTheLayoutPutsThem()
    {
        // 254 dots to the inch: 10 pixels to the millimetre.
        report::Layout layout(QSizeF(40, 30), QMarginsF(5, 5, 5, 5));
        layout.title.height = 20;
        layout.title.elements << report::rule(2, 3, 20, 0.5);
        layout.title.elements << report::picture(u"QRImage1"_s, 2, 8, 20, 10);
        QImage red(10, 5, QImage::Format_RGB32);
        red.fill(Qt::red);
        // 1000 dots per metre is one dot per millimetre, so the 10 x 5 pixel image is 10 x 5 mm.
        red.setDotsPerMeterX(1000); // 1 dot per millimetre: 10 x 5 mm at its own size
        red.setDotsPerMeterY(1000);
        QVERIFY(layout.setPicture(u"QRImage1"_s, red));
        const QList<QImage> pages = report::renderImages(layout, {}, 254);
        QCOMPARE(pages.size(), 1);
        const QImage& page = pages.first();
        // 40 x 30 mm at 10 pixels per millimetre.
        QCOMPARE(page.size(), QSize(400, 300));
        // Pixel 170, 82 is 17 mm across and 8.2 mm down: with the 5 mm margin, inside the rule
        // that starts 3 mm into the band.
        QCOMPARE(page.pixelColor(170, 82), QColor(Qt::black)); // on the rule
        QCOMPARE(page.pixelColor(170, 95), QColor(Qt::white)); // below it
        QCOMPARE(page.pixelColor(30, 82), QColor(Qt::white));  // in the margin
        // The picture starts 7 mm across and 13 mm down, so at its own 10 x 5 mm size it covers 7
        // to 17 mm and 13 to 18 mm; 120, 155 is inside it.
        QCOMPARE(page.pixelColor(120, 155), QColor(Qt::red));  // inside the picture
        // Drawn at its own size from the corner, not stretched to the 20 x 10 mm area.
        QCOMPARE(page.pixelColor(220, 155), QColor(Qt::white));
        // 21 mm down lies below the 18 mm image bottom yet inside the 10 mm tall area.
        QCOMPARE(page.pixelColor(120, 210), QColor(Qt::white));
    }

    void pictureIsCutAtItsArea()
    {
        report::Layout layout(QSizeF(40, 30), QMarginsF(0, 0, 0, 0));
        layout.title.height = 20;
        layout.title.elements << report::picture(u"QRImage1"_s, 0, 0, 10, 10);
        QImage wide(30, 5, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        wide.setDotsPerMeterX(1000);
        wide.setDotsPerMeterY(1000);
        QVERIFY(layout.setPicture(u"QRImage1"_s, wide));
        const QImage page = report::renderImages(layout, {}, 254).value(0);
        QCOMPARE(page.pixelColor(50, 25), QColor(Qt::blue));
        // 15 mm across lies past the 10 mm area though the 30 mm image would reach it, so nothing
        // of it is drawn there.
        QCOMPARE(page.pixelColor(150, 25), QColor(Qt::white));
    }

    void printingWithoutAPrinterSaysSo()
    {
        // Skips rather than risk a real print job.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer, and the test must not print on it");
        MessageLog log;
        // With no default printer the call returns false after exactly one information box
        // carrying the message below.
        QVERIFY(!printReportNow(nullptr, priceLabel(u"苹果"_s, {}, {}, 1)));
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes.first().kind, messages::Kind::Info);
        QCOMPARE(log.last(), u"没有找到默认打印机，请先安装打印机并设为默认打印机！"_s);
    }

    void previewShowsTheLabel()
    {
        // Stays -1 when the dialog holds no preview widget, which the final check then catches.
        int pages = -1;
        whenModal([&](QWidget* dialog) {
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            if (preview) {
                pages = preview->pageCount();
                dialog->resize(900, 600);
                // Events are processed after the resize and again after fitInView so the dialog is
                // laid out and repainted before the screenshot.
                QApplication::processEvents();
                preview->fitInView();
                QApplication::processEvents();
                screenshot(dialog, u"price_label_preview"_s);
            }
            dialog->close();
        });
        previewReport(nullptr, priceLabel(u"苹果A002"_s, u"500克"_s, u"X-1"_s, 1234.5));
        QCOMPARE(pages, 1);
    }
};

// QTEST_MAIN builds a QApplication, which the preview dialog needs; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ReportLayoutTest)
#include "tst_report_layout.moc"
