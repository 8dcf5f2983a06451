#pragma once

#include "db/query.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QTableView;
class QSortFilterProxyModel;
class TableModel;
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
    QColor background{}; // cells of this column on a colour of their own
};

// The list widget of every screen: titles centred on sky blue, whole-row selection, cell lines,
// display formats, a footer row with "合    计" and sums, Ctrl+F search, and sorting by a title click
// (first click descending, then alternating; another column starts again descending), all in memory.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // The footer row shows when any column sums, or when asked for with its text alone.
    void setFooterVisible(bool visible);
    bool footerVisible() const;

    // Shows the rows of a query (throws db::Error when the database refuses it); the previous sort order
    // is dropped. Lists of the database take this.
    void setQuery(const db::Query& query);
    // Replaces the rows with ones held in memory (work lists such as the sale cart); the previous sort
    // order is dropped, as a fresh query would.
    void setTable(const db::Table& table);
    const db::Table& table() const;

    // The fields of the rows and how each is kept (from the query's declared column types).
    QStringList fields() const;
    QList<db::FieldKind> fieldKinds() const;
    // Walks every row in the order shown (all rows, not only those read so far), handing over the
    // stored values in the order of fields(); stops early when visit returns false. Print and export
    // walk the list this way.
    void forEachShownRow(const std::function<bool(const QVariantList& values)>& visit) const;

    int rowCount() const;
    // The row of table() under the cursor, or -1 on an empty list.
    int currentRow() const;
    QVariant currentValue(const QString& field) const;
    void selectRow(int tableRow);
    // The rows in the order shown, as indexes into table().
    QList<int> shownOrder() const;
    // The text a cell shows (display format applied), by shown position.
    QString shownText(int shownRow, int column) const;
    QStringList footerTexts() const;
    // Sort state of the title markers: column index and whether it is descending; -1 when unsorted.
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }
    void clickTitle(int column);

    QTableView* view() const { return m_view; }

Q_SIGNALS:
    void rowActivated(int tableRow);
    void currentRowChanged(int tableRow);

private:
    void search();

    QList<GridColumn> m_columns;
    TableModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    GridFooter* m_footer;
    int m_sortColumn = -1;
    bool m_descending = false;
};
