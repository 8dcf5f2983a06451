#pragma once

#include "goods/items.h"
#include "widgets/data_grid.h"

#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The category tree beside a goods list, as the goods tab and the item chooser show them. A long list
// comes in steps: the first rows show at once, the rest follow between the operator's own events, so
// a large catalogue never freezes the window.
class ItemListBox : public QWidget
{
    Q_OBJECT
public:
    ItemListBox(const QString& gridName, const QList<GridColumn>& columns, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }

    // A root "所有类别" over the category names, collapsed.
    void rebuildTree();
    void search(goods::SearchField field, const QString& text);
    void showCategory(const QString& nodeText);
    // Reads the rest of the list now, for printing and export, which need every row.
    void finish();
    bool filling() const { return !m_done; }
    // Every row read and the rows of replaced lists released.
    bool settled() const { return m_done && m_retired.isEmpty(); }

    // Rows read first and in each later step.
    static constexpr int firstRows = 500;
    static constexpr int stepRows = 5000;

private:
    using Fetch = std::function<db::Table(int offset, int limit)>;
    void start(Fetch fetch);
    bool step();
    void scheduleStep();
    void retire(QList<QVariantList>&& rows);

    QTreeWidget* m_tree;
    DataGrid* m_grid;
    Fetch m_fetch;
    db::Table m_table;
    // Rows of replaced lists, released a stretch at a time: freeing a whole catalogue at once would
    // hold up the next list.
    QList<QVariantList> m_retired;
    bool m_done = true;
    quint64 m_generation = 0;
};
