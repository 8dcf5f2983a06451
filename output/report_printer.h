#pragma once

#include "db/query.h"
#include "output/report_layout.h"

#include <functional>

class QPrinter;
class QWidget;

// Puts a filled slip on paper: at once on the system's default printer, or in a modal preview from which
// the operator prints.
namespace output {

// Prints one copy without a dialog. When there is no default printer or printing fails the operator is
// told so and false comes back; the caller's own work (a posted sale) stands either way.
bool printReportNow(QWidget* parent, const report::Layout& layout, const db::Table& rows = {});

// Shows the slip in a modal print preview.
void previewReport(QWidget* parent, const report::Layout& layout, const db::Table& rows = {});

// Pages made for the printer they go to: its resolution in dots per inch and its paper in millimetres
// (a label printer may keep paper of its own), one layout a page.
using PageBuilder = std::function<QList<report::Layout>(int dotsPerInch, const QSizeF& paperMillimetres)>;
// As printReportNow and previewReport, asking for the given page and building the pages for the printer.
bool printPagesNow(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build);
void previewPages(QWidget* parent, const QPageLayout& wanted, const PageBuilder& build);

// The one print preview: modal, titled "打印预览", and opened wide enough to show its whole toolbar (the
// print button included) where the screen allows. paint draws the pages on the printer it is given.
void showPreview(QWidget* parent, QPrinter& printer, const QString& objectName,
                 const std::function<void(QPrinter*)>& paint);

} // namespace output
