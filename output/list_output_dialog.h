#pragma once

#include "output/grid_report.h"

#include <QString>

#include <functional>

class DataGrid;
class QWidget;

// The "★ 打印" pattern of every list: the grid as shown (columns, titles, display formats, footer
// totals) in a print preview, with the list's title in the page header, the maker's credit line on the
// left of the page footer and "打印日期：" + today on the right.
void printList(QWidget* parent, const DataGrid* grid, const QString& title);

// The "导出Excel" pattern of every list: a save dialog titled "导出Excel" with the list's default file
// name, then the grid's rows written as a spreadsheet file and the result message.
void exportList(QWidget* parent, const DataGrid* grid, const QString& defaultFileName);

// The printout of the grid as the operator sees it: its visible columns in their order and widths, the
// cell texts in the shown row order, the totals row when the grid shows one, and the page texts.
output::GridReport gridReportOf(const DataGrid* grid, const QString& title);

// Tests answer the save dialog instead of the operator: the chooser gets the default file name and returns
// the chosen one, or an empty text for a cancel. An empty chooser brings the dialog back.
using SaveFileChooser = std::function<QString(const QString& defaultFileName)>;
void setSaveFileChooser(SaveFileChooser chooser);
