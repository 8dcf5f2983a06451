#pragma once

#include "db/query.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QTableView;
class GridModel;
class GridFooter;

// One column of a list: which field it shows, its title, width, display format and whether the
// footer sums it. Formats: "" (as stored), "0.00", "#,##0.00", "0" (whole numbers).
struct GridColumn
{
    QString field;
    QString title;
    int width = 90;
    QString format{};
    bool sum = false;
    QColor background{};  // cells of this column on a colour of their own
    bool stretch = false; // takes the width the other columns leave over
};

// The list widget of every screen: titles centred on sky blue, whole-row selection, cell lines,
// display formats, yes/no cells as check marks, a footer row with "合    计" and sums, Ctrl+F search,
// and sorting by a title click (first click descending, then alternating; another column starts
// again descending).
//
// A list of the database is given as a query and read as it comes into view: one statement stepped
// forward, a stretch of rows at a time, so that a list of a million rows shows its first screen at
// once and never holds more than the rows already scrolled past (packed, not as QVariants). While
// part of a list is unread, a title click asks the database for the new order and the footer sums
// come from an aggregate over the same query; once every row is held, both happen in memory. A title
// click that sends the operator's row far down a list still being read counts the rows before it and
// reads from that row on; the rows above it are read when the operator goes up to them.
//
// Rows are numbered by their position as shown.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // The footer row shows when any column sums, or when asked for with its text alone.
    void setFooterVisible(bool visible);
    bool footerVisible() const;

    // Shows the rows of a query (throws db::Error when the database refuses it). The same query again
    // is a refresh: it keeps the sort order and the selected row; another query starts unsorted on
    // its first row.
    void setQuery(const db::Query& query);
    // A list made by grouping is short but costly to run: read whole when it opens, its footer totals
    // and title clicks take the rows held instead of running the grouping again.
    void setReadWhole(bool whole);
    // Replaces the rows with ones held in memory (work lists such as the sale cart); the previous sort
    // order is dropped.
    void setTable(const db::Table& table);

    // The fields of the rows and how each is kept (from the query's declared column types).
    QStringList fields() const;
    QList<db::FieldKind> fieldKinds() const;
    // Walks every row in the order shown (all rows, not only those read so far), handing over the
    // stored values in the order of fields(); stops early when visit returns false. Rows not yet read
    // are streamed from the database and not kept. Print and export walk the list this way.
    void forEachShownRow(const std::function<bool(const QVariantList& values)>& visit) const;
    // The same walk handing over the texts the given columns show, as shownText() gives them.
    void forEachShownText(const QList<int>& columns,
                          const std::function<bool(const QStringList& texts)>& visit) const;

    // Every row in the order shown, held whole: for small lists and callers not yet walking rows.
    db::Table table() const;

    // All rows of the list, read or not.
    int rowCount() const;
    // The shown position of the row under the cursor, or -1 on an empty list.
    int currentRow() const;
    QVariant currentValue(const QString& field) const;
    // Selects the row at a shown position (reading on to it) and scrolls it into view.
    void selectRow(int shownRow);
    // The text a cell shows (display format applied; a yes/no cell "√" or nothing), by shown position.
    QString shownText(int shownRow, int column) const;
    QStringList footerTexts() const;
    // Sort state of the title markers: column index and whether it is descending; -1 when unsorted.
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }
    void clickTitle(int column);

    QTableView* view() const { return m_view; }

    // Down in the field (a chooser's search text) moves the focus into the list, on its current row.
    void enterByDownFrom(QWidget* field);

Q_SIGNALS:
    // A double click on a row, or Enter on the current row.
    void rowActivated(int shownRow);
    void currentRowChanged(int shownRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridFooter;
    void search();
    void applyWidths(bool initial);
    void reread(const db::Query& query, bool reordering);
    void afterReset(int selectRow);
    bool footerReady() const;

    QList<GridColumn> m_columns;
    GridModel* m_model;
    QTableView* m_view;
    GridFooter* m_footer;
    QWidget* m_downFrom = nullptr;
    int m_sortColumn = -1;
    bool m_descending = false;
};
