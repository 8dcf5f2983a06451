/*
 * Sends report slips to paper, either straight to the default printer or through a modal preview
 * dialog. The four public entry points funnel into two helpers: printNow checks for a default
 * printer, applies the requested page layout and treats zero painted pages as failure, while
 * previewWith builds a high-resolution printer and leaves painting to showPreview. The
 * page-builder variants build their layouts only once the printer is known, from its resolution
 * and the paper it ended up with.
 */
#include "output/report_printer.h"

#include "widgets/messages.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString noPrinter = u"没有找到默认打印机，请先安装打印机并设为默认打印机！"_s;
const QString printFailed = u"打印失败，请检查打印机是否连接正常！"_s;
const QString previewCaption = u"打印预览"_s;

// The paper as the driver actually set it after the requested layout, so builders size pages to
// what will really print.
QSizeF paperOf(const QPrinter& printer)
{
    return printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
}

// Prints one copy on the default printer, asking for the given page; paint returns the pages it painted.
bool printNow(QWidget* parent, const QPageLayout& wanted, const std::function<int(QPrinter&)>& paint)
{
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        messages::info(parent, noPrinter);
        return false;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setCopyCount(1);
    // A driver that refuses the slip's paper still prints it from the top-left corner of its own.
    printer.setPageLayout(wanted);
    // Painting is skipped when the printer is invalid; an invalid printer and zero painted pages
    // both end in the same message and false.
    if (!printer.isValid() || paint(printer) == 0) {
        messages::info(parent, printFailed);
        return false;
    }
    return true;
}

void previewWith(QWidget* parent, const QPageLayout& wanted, const std::function<void(QPrinter&)>& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(wanted);
    // Capturing paint by reference is sound because the preview runs modally and finishes inside
    // this call.
    showPreview(parent, printer, u"ReportPreview"_s, [&paint](QPrinter* device) { paint(*device); });
}

} // namespace

void showPreview(QWidget* parent, QPrinter& printer, const QString& objectName,
                 const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(previewCaption);
    // The dialog calls paint whenever it needs the pages again, not just once.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    // Qt opens the preview at a size that hides the end of its toolbar, print button included.
    QSize size(900, 700);
    // With a toolbar hint of 1000 the width becomes 1040 and the height stays 700.
    if (const auto* bar = preview.findChild<QToolBar*>())
        size.setWidth(std::max(size.width(), bar->sizeHint().width() + 40));
    // The size is capped per dimension by the available screen area: on a 1024x600 screen,
    // 1040x700 becomes 1024x600.
    if (const QScreen* screen = parent ? parent->screen() : preview.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    preview.resize(size);
    preview.exec();
}

bool printReportNow(QWidget* parent, const report::Layout& layout, const db::Table& rows)
{
    return printNow(parent, layout.pageLayout(rows),
                    [&layout, &rows](QPrinter& printer) { return report::paint(&printer, layout, rows); });
}

void previewReport(QWidget* parent, const report::Layout& layout, const db::Table& rows)
{
    previewWith(parent, layout.pageLayout(rows),
                [&layout, &rows](QPrinter& device) { report::paint(&device, layout, rows); });
}

bool printPagesNow(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build)
{
    return printNow(parent, wanted, [&build](QPrinter& printer) {
        // The builder runs inside the paint callback, after the layout is set, so it sees this
        // printer's resolution and paper.
        return report::paintPages(&printer, build(printer.resolution(), paperOf(printer)));
    });
}

void previewPages(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build)
{
    previewWith(parent, wanted, [&build](QPrinter& device) {
        report::paintPages(&device, build(device.resolution(), paperOf(device)));
    });
}

} // namespace output
