#pragma once

#include "db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Lists leave the program as Excel workbooks (.xlsx) the way the operator sees them: the grid's column
// titles bold and frozen in the first row, the rows in the order shown, numbers as numbers with the
// grid's display formats, dates as dates, texts in Unicode, and the footer totals as the last row.
// Rows are streamed to the file one by one, so a list of a million rows costs no more memory than one.
namespace output {

// A sheet has 1,048,576 rows and the titles take the first.
inline constexpr qint64 workbookMaxRecords = 1048575;
// What one cell holds; a longer text is cut at a character boundary.
inline constexpr int workbookMaxTextLength = 32767;

// One column of the sheet: its title, which of the row's values it shows and how.
struct WorkbookColumn
{
    QString title;
    int value = -1; // index into a row's values; -1 leaves the column empty
    db::FieldKind kind = db::FieldKind::Text;
    QString format;       // the grid's display format: "", "0.00", "#,##0.00" or "0"
    int widthPixels = 90; // the grid's width of the column
};

struct WorkbookSheet
{
    QString name; // the list's title; cut and cleaned to what a sheet name may be
    QList<WorkbookColumn> columns;
    QStringList footer; // the totals row as the grid shows it, one text per column; empty when none
};

// Hands each row's values to the visitor, in the order shown, until it returns false.
using RowWalker = std::function<void(const std::function<bool(const QVariantList& values)>& visit)>;

struct WorkbookOutcome
{
    bool ok = false;
    // The rows the list had, as far as they were counted (a too long list is counted one past the limit).
    qint64 records = 0;
    bool tooLong = false;
    QString error; // technical reason for the log
};

// Writes the workbook through a temporary file beside the target and puts it in the target's place only
// when it is complete, so a failed export leaves an earlier file of that name as it was. A list with more
// rows (footer included) than a sheet holds is refused with tooLong set.
WorkbookOutcome writeWorkbook(const QString& path, const WorkbookSheet& sheet, const RowWalker& rows);

} // namespace output
