#pragma once

#include "db/query.h"
#include "output/report_layout.h"

class QWidget;

// Puts a filled slip on paper: at once on the system's default printer, or in a modal preview from which
// the operator prints.
namespace output {

// Prints one copy without a dialog. When there is no default printer or printing fails the operator is
// told so and false comes back; the caller's own work (a posted sale) stands either way.
bool printReportNow(QWidget* parent, const report::Layout& layout, const db::Table& rows = {});

// Shows the slip in a modal print preview.
void previewReport(QWidget* parent, const report::Layout& layout, const db::Table& rows = {});

} // namespace output
