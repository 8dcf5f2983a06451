#pragma once

#include <QString>

class DataGrid;
class QWidget;

// The "★ 打印" pattern of every list: the grid as shown (columns, titles, display formats, footer
// totals) in a print preview, with the list's title in the page header, the maker's credit line on the
// left of the page footer and "打印日期：" + today on the right.
void printList(QWidget* parent, const DataGrid* grid, const QString& title);

// The "导出Excel" pattern of every list: a save dialog titled "导出Excel" with the list's default file
// name, then the grid's rows written as a spreadsheet file and the result message.
void exportList(QWidget* parent, const DataGrid* grid, const QString& defaultFileName);
