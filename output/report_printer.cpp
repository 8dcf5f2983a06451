#include "output/report_printer.h"

#include "widgets/messages.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString noPrinter = u"没有找到默认打印机，请先安装打印机并设为默认打印机！"_s;
const QString printFailed = u"打印失败，请检查打印机是否连接正常！"_s;
const QString previewCaption = u"打印预览"_s;

QSizeF paperOf(const QPrinter& printer)
{
    return printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
}

} // namespace

bool printReportNow(QWidget* parent, const report::Layout& layout, const db::Table& rows)
{
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        messages::info(parent, noPrinter);
        return false;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setCopyCount(1);
    // A driver that refuses the slip's paper still prints it from the top-left corner of its own.
    printer.setPageLayout(layout.pageLayout());
    if (!printer.isValid() || report::paint(&printer, layout, rows) == 0) {
        messages::info(parent, printFailed);
        return false;
    }
    return true;
}

void previewReport(QWidget* parent, const report::Layout& layout, const db::Table& rows)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(u"ReportPreview"_s);
    preview.setWindowTitle(previewCaption);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&layout, &rows](QPrinter* device) { report::paint(device, layout, rows); });
    preview.exec();
}

bool printPagesNow(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build)
{
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        messages::info(parent, noPrinter);
        return false;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setPageLayout(wanted);
    if (!printer.isValid() || report::paintPages(&printer, build(printer.resolution(), paperOf(printer))) == 0) {
        messages::info(parent, printFailed);
        return false;
    }
    return true;
}

void previewPages(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(wanted);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(u"ReportPreview"_s);
    preview.setWindowTitle(previewCaption);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&build](QPrinter* device) {
        report::paintPages(device, build(device->resolution(), paperOf(*device)));
    });
    preview.exec();
}

} // namespace output
