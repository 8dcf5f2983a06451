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
// name, offering "Excel文件 (*.xls)" and "Excel工作簿 (*.xlsx)" (the kind chosen last comes first; a name
// typed without extension gets the kind's), then the list written in the order shown and the result
// message. The workbook's sheet is named after the title, or the default file name when none is given.
void exportList(QWidget* parent, const DataGrid* grid, const QString& defaultFileName,
                const QString& title = {});

enum class ExportKind
{
    Xls,
    Xlsx
};

struct ExportChoice
{
    QString file; // empty when the operator cancelled
    ExportKind kind = ExportKind::Xls;
};

// The file to write and its kind, from the name the save dialog returned and the kind selected in it.
ExportChoice exportChoiceOf(const QString& chosen, const QString& selectedFilter);

struct ExportOutcome
{
    bool written = false;
    QString refusal; // the operator's message when the list does not fit the kind of file
    QString error;   // technical reason of a failure, for the log
};

// Writes the grid's rows in the order shown: .xls with every field as kept, .xlsx as the grid shows them.
ExportOutcome exportGrid(const DataGrid* grid, const QString& path, ExportKind kind, const QString& title);

// The printout of the grid as the operator sees it: its visible columns in their order and widths, the
// cell texts in the shown row order, the totals row when the grid shows one, and the page texts.
output::GridReport gridReportOf(const DataGrid* grid, const QString& title);

// Tests answer the save dialog instead of the operator: the chooser gets the default file name and returns
// the chosen one, or an empty text for a cancel. An empty chooser brings the dialog back.
using SaveFileChooser = std::function<QString(const QString& defaultFileName)>;
void setSaveFileChooser(SaveFileChooser chooser);
// The same, also reading and setting the kind of file selected in the dialog (its filter text).
using SaveFileDialogChooser = std::function<QString(const QString& defaultFileName, QString* selectedFilter)>;
void setSaveFileDialogChooser(SaveFileDialogChooser chooser);
