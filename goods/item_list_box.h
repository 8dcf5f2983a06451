#pragma once

#include "goods/items.h"
#include "widgets/data_grid.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// The category tree beside a goods list, as the goods tab and the item chooser show them. The list reads
// its rows as they come into view, so a large catalogue shows its first screen at once.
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

private:
    void showQuery(const db::Query& query);

    QTreeWidget* m_tree;
    DataGrid* m_grid;
};
