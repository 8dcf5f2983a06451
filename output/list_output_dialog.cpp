#include "output/list_output_dialog.h"

#include "db/values.h"
#include "output/spreadsheet_writer.h"
#include "session/maker.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString creditPrefix = u"澄川软件出品("_s;
const QString creditSuffix = u")"_s;
const QString printDatePrefix = u"打印日期："_s;
const QString previewCaption = u"打印预览"_s;
const QString exportCaption = u"导出Excel"_s;
const QString exportFilter = u"Excel文件 (*.xls)"_s;
const QString exportDone = u"引出Excel成功！引出文件路径："_s;
const QString exportFailed = u"出现错误，引出失败，请联系软件提供商！"_s;

SaveFileChooser theChooser;

struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace

output::GridReport gridReportOf(const DataGrid* grid, const QString& title)
{
    output::GridReport report;
    report.title = title;
    report.creditLine = creditPrefix + maker::web + creditSuffix;
    report.dateLine = printDatePrefix + db::dateText(QDate::currentDate());

    // Columns in the order the header shows them, leaving out any the list hides.
    const QTableView* view = grid->view();
    const QHeaderView* header = view->horizontalHeader();
    QList<int> shownColumns;
    for (int visual = 0; visual < grid->columns().size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !view->isColumnHidden(logical))
            shownColumns << logical;
    }
    for (int c : std::as_const(shownColumns)) {
        const GridColumn& column = grid->columns().at(c);
        report.columns << output::GridReportColumn{column.title, view->columnWidth(c),
                                                   !column.format.isEmpty()};
    }
    // The rows stream from the list as the pages are laid out: a long list is read once per
    // rendering and never held whole.
    report.rowSource = [grid, shownColumns](const std::function<bool(const QStringList&)>& visit) {
        grid->forEachShownText(shownColumns, visit);
    };
    if (grid->footerVisible()) {
        const QStringList totals = grid->footerTexts();
        for (int c : std::as_const(shownColumns))
            report.footer << totals.value(c);
    }
    return report;
}

void printList(QWidget* parent, const DataGrid* grid, const QString& title)
{
    std::optional<Hourglass> busy(std::in_place);
    const output::GridReport report = gridReportOf(grid, title);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(output::gridPageLayout(report));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(u"GridPrintPreview"_s);
    preview.setWindowTitle(previewCaption);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter* target) { output::paintGridPages(target, report); });
    busy.reset();
    preview.exec();
}

void exportList(QWidget* parent, const DataGrid* grid, const QString& defaultFileName)
{
    const QString file =
        theChooser ? theChooser(defaultFileName)
                   : QFileDialog::getSaveFileName(parent, exportCaption, defaultFileName, exportFilter);
    if (file.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        Hourglass busy;
        written = output::writeSpreadsheet(file, grid->table(), &error);
    }
    if (written) {
        messages::info(parent, exportDone + file);
    } else {
        qWarning("Export to %s failed: %s", qUtf8Printable(file), qUtf8Printable(error));
        messages::info(parent, exportFailed);
    }
}

void setSaveFileChooser(SaveFileChooser chooser)
{
    theChooser = std::move(chooser);
}
