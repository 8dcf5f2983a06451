#include "db/query.h"
#include "output/receipt_printer.h"
#include "output/receipts.h"
#include "session/store_settings.h"
#include "support/pdf_text.h"
#include "support/program.h"
#include "support/temp_store.h"

#include <QDate>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString saleNumber = u"XS261212093015"_s;
const QString storeTitle = u"澄川便利店欢迎您"_s;
const QString storeName = u"澄川便利店"_s;
const QString footer1 = u"谢谢惠顾，欢迎再来！"_s;
const QString footer2 = u"电话：0571-12345678"_s;

QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// A member with 12 points now, two of them earned by the sale below: 2 apples at 2.50 and half a kilo of
// beef at 11.25 a kilo, 10.625 due in all.
void postSale()
{
    db::exec(u"INSERT INTO t_item (fid, fnumber, fname, fkuanhao, fsaleprice) VALUES "
             "(1, 'A001', '苹果', 'K-1', 2.5), (2, 'B002', '牛肉', 'N-2', 11.25)"_s);
    db::exec(
        u"INSERT INTO t_vip (fid, fnumber, fname, flevelid, fvalue) VALUES (7, 'V001', '张三', 1, 12)"_s);
    db::exec(u"INSERT INTO t_sale (fnumber, fcardid, fallmoney, fallqty, falljifen, fworker, fdate) "
             "VALUES (?, 7, 10.625, 2.5, 2, '收银员甲', '2026-12-12')"_s,
             {saleNumber});
    db::exec(u"INSERT INTO t_saleentry (fnumber, fitemid, fysaleprice, fsaleprice, fqty, fzhekou, fallmoney, "
             "fifjifen) VALUES (?, 1, 2.5, 2.5, 2, 1, 5, 1), (?, 2, 11.25, 11.25, 0.5, 1, 5.625, 1)"_s,
             {saleNumber, saleNumber});
}

void useStoreTexts()
{
    StoreSettings settings;
    settings.fname = storeName;
    settings.fbiaoti = storeTitle;
    settings.fjiewei1 = footer1;
    settings.fjiewei2 = footer2;
    StoreSettings::setCurrent(settings);
}

// Renders the receipt to a PDF and reads it back; keeps a picture of each page when screenshots are on.
QString printed(const output::Receipt& receipt, const QString& name)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(name + u".pdf"_s);
    if (!output::report::renderPdf(pdf, receipt.layout, receipt.rows))
        return {};
    const QString shots = qEnvironmentVariable("CQ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QList<QImage> pages = output::report::renderImages(receipt.layout, receipt.rows, 200);
        for (int i = 0; i < pages.size(); ++i)
            pages.at(i).save(QDir(shots).filePath(u"%1-%2.png"_s.arg(name).arg(i + 1)));
    }
    return pdfText(pdf);
}

// Printed sizes are in millimetres; pdftotext reads points.
double points(double millimetres)
{
    return millimetres * 72.0 / 25.4;
}

// 38 more lines after the two of postSale(), with names far longer than the slip's name column, one of
// them of Latin words. Returns the names of all 40 lines run together, blanks left out, as reading the name
// column from top to bottom gives them.
QString postLongNames()
{
    QStringList names{u"苹果"_s, u"牛肉"_s};
    for (int i = 1; i <= 38; ++i) {
        const QString name = i == 5 ? u"Nescafe Gold Blend 雀巢金牌咖啡 200g"_s
                                    : u"特级精选新西兰进口全脂纯牛奶礼盒装第%1款"_s.arg(i);
        names << name;
        db::exec(u"INSERT INTO t_item (fid, fnumber, fname, fsaleprice) VALUES (?, ?, ?, ?)"_s,
                 {100 + i, u"L%1"_s.arg(i, 2, 10, QChar(u'0')), name, 1234.5 + i});
        db::exec(u"INSERT INTO t_saleentry (fnumber, fitemid, fsaleprice, fqty, fallmoney, fifjifen) "
                 "VALUES (?, ?, ?, 1, ?, 1)"_s,
                 {saleNumber, 100 + i, 1234.5 + i, 1234.5 + i});
    }
    return names.join(QString()).remove(u' ');
}

// The words of the receipt's PDF; keeps the PDF and a picture of each page when screenshots are on.
QList<PdfPage> wordsOf(const output::Receipt& receipt, const QString& name)
{
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("CQ_SCREENSHOT_DIR");
    const QString pdf = (shots.isEmpty() ? dir.path() : shots) + u"/"_s + name + u".pdf"_s;
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    if (!output::report::renderPdf(pdf, receipt.layout, receipt.rows))
        return {};
    if (!shots.isEmpty()) {
        const QList<QImage> pages = output::report::renderImages(receipt.layout, receipt.rows, 200);
        for (int i = 0; i < pages.size(); ++i)
            pages.at(i).save(QDir(shots).filePath(u"%1-%2.png"_s.arg(name).arg(i + 1)));
    }
    return pdfWords(pdf);
}

// The words between two heights, line by line from the top and left to right along each line.
QList<PdfWord> lines(const PdfPage& page, double from, double to)
{
    QList<PdfWord> found;
    for (const PdfWord& w : page.words)
        if (w.box.top() >= from && w.box.top() <= to)
            found << w;
    // Chinese and Latin faces put their boxes at slightly different heights along one line.
    std::sort(found.begin(), found.end(), [](const PdfWord& a, const PdfWord& b) {
        if (std::abs(a.box.center().y() - b.box.center().y()) > 3)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    return found;
}

QRectF wordAt(const PdfPage& page, const QString& text)
{
    for (const PdfWord& w : page.words)
        if (w.text == text)
            return w.box;
    qWarning() << "not printed:" << text;
    return {};
}

// Nothing stands in the 5 mm margins of paper of this width.
void checkInsideMargins(const PdfPage& page, double paperWidth)
{
    for (const PdfWord& w : page.words) {
        QVERIFY2(w.box.left() >= points(5) - 0.5, qPrintable(w.text));
        QVERIFY2(w.box.right() <= points(paperWidth - 5) + 0.5, qPrintable(w.text));
    }
}

} // namespace

#define REQUIRE_PDFTOTEXT()                                                                                  \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())                                        \
            QSKIP("pdftotext (poppler-utils) is not installed, so printed pages cannot be read back");       \
    } while (false)

class ReceiptsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useStoreTexts(); }

    void smallCheckoutSlipShowsTheSaleAsTheCounterSawIt()
    {
        REQUIRE_PDFTOTEXT();
        TempStore store;
        postSale();
        const auto receipt = output::checkoutReceipt(saleNumber, output::ReceiptMode::Small);
        QVERIFY(receipt);
        const QString text = printed(*receipt, u"receipt-small"_s);
        QCOMPARE(pagesOf(text).size(), 1);
        QVERIFY(text.contains(storeTitle));
        QVERIFY(text.contains(u"会员卡号：V001"_s));
        QVERIFY(text.contains(rowPattern({u"会员姓名：张三"_s, u"当前积分：10"_s})));
        QVERIFY(text.contains(rowPattern({u"商品名称"_s, u"数量"_s, u"单价"_s, u"金额"_s})));
        // Detail lines in the order scanned, prices and amounts with two decimals.
        const QRegularExpressionMatch apples =
            rowPattern({u"苹果"_s, u"2"_s, u"2.50"_s, u"5.00"_s}).match(text);
        const QRegularExpressionMatch beef =
            rowPattern({u"牛肉"_s, u"0.5"_s, u"11.25"_s, u"5.63"_s}).match(text);
        QVERIFY(apples.hasMatch());
        QVERIFY(beef.hasMatch());
        QVERIFY(apples.capturedStart() < beef.capturedStart());
        // The total is the amount due as the sale page showed it, unformatted.
        QVERIFY(text.contains(rowPattern({u"合计："_s, u"2.5"_s, u"10.625"_s})));
        QVERIFY(text.contains(footer1));
        QVERIFY(text.contains(footer2));
        QVERIFY(text.contains(today()));
    }

    // The checkout slip shows the points the member came with; a reprint shows his points now.
    void pointsLine_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<double>("pointsShown");
        QTest::addColumn<QString>("line");
        QTest::newRow("checkout, points from the sale page") << false << 7.0 << u"当前积分：7"_s;
        QTest::newRow("checkout, points before this sale") << false << -1.0 << u"当前积分：10"_s;
        QTest::newRow("reprint, points now") << true << -1.0 << u"当前积分：12"_s;
    }
    void pointsLine()
    {
        REQUIRE_PDFTOTEXT();
        QFETCH(bool, reprint);
        QFETCH(double, pointsShown);
        QFETCH(QString, line);
        TempStore store;
        postSale();
        output::CheckoutSlipValues values;
        if (pointsShown >= 0)
            values.pointsBefore = pointsShown;
        const auto receipt = reprint
                                 ? output::reprintReceipt(saleNumber, output::ReceiptMode::Small, u"店长"_s)
                                 : output::checkoutReceipt(saleNumber, output::ReceiptMode::Small, values);
        QVERIFY(receipt);
        const QString text = printed(*receipt, u"points"_s);
        QVERIFY2(text.contains(rowPattern({u"会员姓名：张三"_s, line})), qPrintable(text));
        QCOMPARE(text.count(u"当前积分："_s), 1);
    }

    // The slip printed at checkout says which counter it came from; a reprint, maybe at another
    // counter, does not.
    void counterLine_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<QString>("line");
        QTest::newRow("checkout") << false << u"收银台：3"_s;
        QTest::newRow("reprint") << true << QString();
    }
    void counterLine()
    {
        REQUIRE_PDFTOTEXT();
        QFETCH(bool, reprint);
        QFETCH(QString, line);
        TempStore store;
        postSale();
        store.becomeCounter(3);
        const auto receipt = reprint
                                 ? output::reprintReceipt(saleNumber, output::ReceiptMode::Small, u"店长"_s)
                                 : output::checkoutReceipt(saleNumber, output::ReceiptMode::Small);
        QVERIFY(receipt);
        const QString text = printed(*receipt, u"counter"_s);
        QCOMPARE(text.count(u"收银台："_s), line.isEmpty() ? 0 : 1);
        if (!line.isEmpty())
            QVERIFY2(text.contains(rowPattern({line, today()})), qPrintable(text));
    }

    void documentSlip_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<QString>("operatorLine");
        QTest::addColumn<QString>("picture");
        QTest::newRow("checkout: the cashier who posted")
            << false << u"开票人：收银员甲"_s << u"receipt-document"_s;
        QTest::newRow("reprint: the operator now")
            << true << u"开票人：店长"_s << u"receipt-document-reprint"_s;
    }
    void documentSlip()
    {
        REQUIRE_PDFTOTEXT();
        QFETCH(bool, reprint);
        QFETCH(QString, operatorLine);
        QFETCH(QString, picture);
        TempStore store;
        postSale();
        const auto receipt =
            reprint ? output::reprintReceipt(saleNumber, output::ReceiptMode::Document, u"店长"_s)
                    : output::checkoutReceipt(saleNumber, output::ReceiptMode::Document);
        QVERIFY(receipt);
        const QString text = printed(*receipt, picture);
        QCOMPARE(pagesOf(text).size(), 1);
        QVERIFY(text.contains(u"商品销售出库单"_s));
        QVERIFY(text.contains(
            rowPattern({u"客户：张三(V001)"_s, u"日期：2026-12-12"_s, u"单号："_s + saleNumber})));
        QVERIFY(text.contains(
            rowPattern({u"商品代码"_s, u"商品名称"_s, u"型号"_s, u"数量"_s, u"单价"_s, u"金额"_s})));
        // The first column holds the item numbers.
        const QRegularExpressionMatch apples =
            rowPattern({u"A001"_s, u"苹果"_s, u"K-1"_s, u"2"_s, u"2.50"_s, u"5.00"_s}).match(text);
        const QRegularExpressionMatch beef =
            rowPattern({u"B002"_s, u"牛肉"_s, u"N-2"_s, u"0.5"_s, u"11.25"_s, u"5.63"_s}).match(text);
        QVERIFY(apples.hasMatch());
        QVERIFY(beef.hasMatch());
        QVERIFY(apples.capturedStart() < beef.capturedStart());
        QVERIFY(text.contains(rowPattern({u"合计："_s, u"2.5"_s, u"10.625"_s})));
        QVERIFY(
            text.contains(rowPattern({u"开票单位："_s + storeName, operatorLine, u"打印日期："_s, today()})));
        QVERIFY(!text.contains(u"会员卡号："_s));
    }

    // A long sale prints every line once, in order, and the totals last: the small slip on one length of
    // roll, the document running on to further sheets.
    void longSaleKeepsEveryLine_data()
    {
        QTest::addColumn<bool>("document");
        QTest::newRow("small slip") << false;
        QTest::newRow("document") << true;
    }
    void longSaleKeepsEveryLine()
    {
        REQUIRE_PDFTOTEXT();
        QFETCH(bool, document);
        TempStore store;
        postSale();
        constexpr int extraLines = 20;
        for (int i = 1; i <= extraLines; ++i) {
            db::exec(u"INSERT INTO t_item (fid, fnumber, fname, fsaleprice) VALUES (?, ?, ?, 1)"_s,
                     {100 + i, u"L%1"_s.arg(i, 2, 10, QChar(u'0')), u"商品%1号"_s.arg(i)});
            db::exec(u"INSERT INTO t_saleentry (fnumber, fitemid, fsaleprice, fqty, fallmoney, fifjifen) "
                     "VALUES (?, ?, 1, 1, 1, 1)"_s,
                     {saleNumber, 100 + i});
        }
        const auto receipt = output::checkoutReceipt(saleNumber, document ? output::ReceiptMode::Document
                                                                          : output::ReceiptMode::Small);
        QVERIFY(receipt);
        QCOMPARE(receipt->rows.rowCount(), 2 + extraLines);
        const QString text = printed(*receipt, u"long"_s);
        if (document)
            QVERIFY(pagesOf(text).size() > 1);
        else
            QCOMPARE(pagesOf(text).size(), 1);
        qsizetype previous = text.indexOf(u"牛肉"_s);
        QVERIFY(previous >= 0);
        for (int i = 1; i <= extraLines; ++i) {
            const QString name = u"商品%1号"_s.arg(i);
            QCOMPARE(text.count(name), 1);
            QVERIFY2(text.indexOf(name) > previous, qPrintable(name));
            previous = text.indexOf(name);
        }
        QVERIFY(text.lastIndexOf(u"合计："_s) > previous);
        QVERIFY(pagesOf(text).last().contains(u"10.625"_s));
    }

    // Forty lines with long names on the roll: one page as long as its lines, each name wrapped inside the
    // name column, the numbers standing flush right in theirs, nothing past the margin.
    void rollReceiptWrapsLongNames()
    {
        REQUIRE_PDFTOTEXT();
        TempStore store;
        postSale();
        const QString names = postLongNames();
        const auto receipt = output::checkoutReceipt(saleNumber, output::ReceiptMode::Small);
        QVERIFY(receipt);
        QCOMPARE(receipt->rows.rowCount(), 40);
        const QList<PdfPage> pages = wordsOf(*receipt, u"receipt-roll-40"_s);
        QCOMPARE(pages.size(), 1);
        const PdfPage& page = pages.first();
        QVERIFY(std::abs(page.size.height() - points(receipt->layout.paper(receipt->rows).height())) < 1);
        QVERIFY(page.size.height() > points(2 * 93.1));
        checkInsideMargins(page, 85.7);

        const double headingsTop = wordAt(page, u"商品名称"_s).top();
        const double totalTop = wordAt(page, u"合计："_s).top();
        QVERIFY(headingsTop < totalTop);
        QString nameColumn;
        QList<double> amountRights;
        for (const PdfWord& w : lines(page, headingsTop + 1, totalTop - 1)) {
            if (w.box.left() < points(5 + 29.4)) {
                QVERIFY2(w.box.right() <= points(5 + 29.4),
                         qPrintable(w.text + u" runs into the quantity"_s));
                nameColumn += w.text;
            } else if (w.box.left() > points(5 + 55.0)) {
                amountRights << w.box.right();
            }
        }
        QCOMPARE(nameColumn, names);
        QCOMPARE(amountRights.size(), 40);
        for (double right : std::as_const(amountRights))
            QVERIFY(std::abs(right - amountRights.first()) < 0.5);
        // The totals, footer and date come after the last line, on the same page.
        QVERIFY(wordAt(page, footer1).top() > totalTop);
        QVERIFY(wordAt(page, today()).top() > wordAt(page, footer1).top());
    }

    // On the document a long name wraps inside its cell and the sale number stays inside the margin.
    void documentWrapsLongNamesInTheirCells()
    {
        REQUIRE_PDFTOTEXT();
        TempStore store;
        postSale();
        const QString names = postLongNames();
        const auto receipt = output::checkoutReceipt(saleNumber, output::ReceiptMode::Document);
        QVERIFY(receipt);
        const QList<PdfPage> pages = wordsOf(*receipt, u"receipt-document-40"_s);
        QVERIFY(pages.size() > 1);
        QString nameColumn;
        for (const PdfPage& page : pages) {
            checkInsideMargins(page, 163.2);
            // The lines start under the column headings of the first sheet.
            const double from = &page == &pages.first() ? wordAt(page, u"商品名称"_s).bottom() : 0;
            const double to = &page == &pages.last() ? wordAt(page, u"合计："_s).top() : page.size.height();
            for (const PdfWord& w : lines(page, from, to)) {
                if (w.box.left() > points(5 + 28.0) && w.box.left() < points(5 + 65.1)) {
                    QVERIFY2(w.box.right() <= points(5 + 65.1), qPrintable(w.text + u" leaves its cell"_s));
                    nameColumn += w.text;
                }
            }
        }
        QCOMPARE(nameColumn, names);
        QVERIFY(wordAt(pages.first(), u"单号："_s + saleNumber).right() <= points(163.2 - 5));
    }

    void unknownSaleGivesNoReceipt()
    {
        TempStore store;
        postSale();
        QVERIFY(!output::checkoutReceipt(u"XS000000000000"_s, output::ReceiptMode::Small));
        QVERIFY(!output::reprintReceipt(u"XS000000000000"_s, output::ReceiptMode::Document, u"店长"_s));
    }

    // A sale whose member has since been deleted still prints, with the member's lines left empty.
    void saleOfADeletedMemberStillPrints()
    {
        REQUIRE_PDFTOTEXT();
        TempStore store;
        postSale();
        db::exec(u"DELETE FROM t_vip"_s);
        const auto receipt = output::reprintReceipt(saleNumber, output::ReceiptMode::Small, u"店长"_s);
        QVERIFY(receipt);
        const QString text = printed(*receipt, u"deleted-member"_s);
        QVERIFY(text.contains(u"会员卡号："_s));
        QVERIFY(text.contains(rowPattern({u"苹果"_s, u"2"_s, u"2.50"_s, u"5.00"_s})));
        QVERIFY(text.contains(rowPattern({u"合计："_s, u"2.5"_s, u"10.625"_s})));
    }

    // The sale is posted before its receipt prints, so a missing printer is told and nothing else happens.
    void missingPrinterIsTold()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        TempStore store;
        postSale();
        MessageLog log;
        QVERIFY(!output::printCheckoutReceipt(nullptr, saleNumber, output::ReceiptMode::Small));
        QCOMPARE(log.texts(), QStringList{u"没有找到默认打印机，请先安装打印机并设为默认打印机！"_s});
        QCOMPARE(db::scalar(u"SELECT count(*) FROM t_saleentry WHERE fnumber = ?"_s, {saleNumber}).toInt(),
                 2);
    }

    void documentReprintIsPreviewed()
    {
        TempStore store;
        postSale();
        MessageLog log;
        QString shown;
        whenModal([&shown](QWidget* dialog) {
            shown = dialog->objectName();
            screenshot(dialog, u"receipt-document-preview"_s);
            dialog->close();
        });
        QVERIFY(output::printReprintReceipt(nullptr, saleNumber, output::ReceiptMode::Document));
        QCOMPARE(shown, u"ReportPreview"_s);
        QVERIFY(log.texts().isEmpty());
    }

    void unknownSaleIsToldInsteadOfPrinted()
    {
        TempStore store;
        MessageLog log;
        QVERIFY(!output::printReprintReceipt(nullptr, saleNumber, output::ReceiptMode::Document));
        QCOMPARE(log.texts(), QStringList{u"没有找到该销售单！"_s});
    }

    void modeTexts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("document");
        QTest::newRow("small") << u"小票模式"_s << false;
        QTest::newRow("document") << u"单据模式"_s << true;
        QTest::newRow("nothing chosen") << QString() << false;
    }
    void modeTexts()
    {
        QFETCH(QString, mode);
        QFETCH(bool, document);
        QCOMPARE(output::receiptModeOf(mode) == output::ReceiptMode::Document, document);
    }
};

QTEST_MAIN(ReceiptsTest)
#include "tst_receipts.moc"
