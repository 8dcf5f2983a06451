#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

// A list on paper: the list's title centred at the top of every page, its column titles repeated at the top
// of every page's table, its rows as the list shows them, the totals row after the last row, and the
// page footer with a credit line on the left and the print date on the right.
namespace output {

struct GridReportColumn
{
    QString title;
    // On screen, in pixels; on paper the columns keep these proportions.
    int width = 90;
    bool alignRight = false;
};

struct GridReport
{
    QString title;
    QList<GridReportColumn> columns;
    // The texts of each row, one per column.
    QList<QStringList> rows;
    // Hands over the rows one at a time, instead of rows, for lists too long to hold: calls visit with
    // each row's texts in order until it returns false.
    std::function<void(const std::function<bool(const QStringList&)>& visit)> rowSource;
    // The totals row; empty when the list shows none.
    QStringList footer;
    QString creditLine;
    QString dateLine;
};

// A4, portrait unless the columns at their screen widths are too wide for it.
QPageLayout gridPageLayout(const GridReport& report);
// Paints onto a printer or PDF writer whose page layout the caller has set; columns wider than the page
// are narrowed together. Returns the number of pages, 0 when the device could not be painted on.
int paintGridPages(QPagedPaintDevice* device, const GridReport& report);
bool renderGridPdf(const QString& path, const GridReport& report);

} // namespace output
