#include "goods/item_list_box.h"

#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

ItemListBox::ItemListBox(const QString& gridName, const QList<GridColumn>& columns, QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)), m_grid(new DataGrid(this))
{
    m_tree->setObjectName(u"TreeView1"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setObjectName(gridName);
    m_grid->setColumns(columns);
    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({150, 800});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (node)
            showCategory(node->text(0));
    });
}

void ItemListBox::rebuildTree()
{
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {goods::allCategories});
    for (const goods::CategoryEntry& category : goods::categories())
        new QTreeWidgetItem(root, {category.name});
    // The categories show at once, one level down.
    root->setExpanded(true);
}

void ItemListBox::search(goods::SearchField field, const QString& text)
{
    start([field, text](int offset, int limit) { return goods::searchItems(field, text, offset, limit); });
}

void ItemListBox::showCategory(const QString& nodeText)
{
    start([nodeText](int offset, int limit) { return goods::itemsOfCategory(nodeText, offset, limit); });
}

void ItemListBox::start(Fetch fetch)
{
    ++m_generation;
    m_fetch = std::move(fetch);
    db::Table previous = std::exchange(m_table, {});
    try {
        m_table = m_fetch(0, firstRows);
    } catch (const db::Error& e) {
        messages::failure(this, e.message());
    }
    m_done = m_table.rowCount() < firstRows;
    m_grid->setTable(m_table);
    retire(std::move(previous.rows));
    scheduleStep();
}

void ItemListBox::scheduleStep()
{
    if (m_done)
        return;
    // A newer search or category click makes the pending step of the older one do nothing.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation && step())
            scheduleStep();
    });
}

// Appends the next stretch of rows, keeping the operator's row, sort order and scroll position.
bool ItemListBox::step()
{
    if (m_done)
        return false;
    db::Table more;
    try {
        more = m_fetch(m_table.rowCount(), stepRows);
    } catch (const db::Error& e) {
        m_done = true;
        messages::failure(this, e.message());
        return false;
    }
    m_done = more.rowCount() < stepRows;
    if (more.rowCount() == 0)
        return false;
    m_table.rows.append(more.rows);
    const int row = m_grid->currentRow();
    const int sortColumn = m_grid->sortColumn();
    const bool descending = m_grid->sortDescending();
    const int scrolled = m_grid->view()->verticalScrollBar()->value();
    m_grid->setTable(m_table);
    if (sortColumn >= 0) {
        // The first title click sorts descending, the next one ascending.
        m_grid->clickTitle(sortColumn);
        if (!descending)
            m_grid->clickTitle(sortColumn);
    }
    if (row >= 0)
        m_grid->selectRow(row);
    m_grid->view()->verticalScrollBar()->setValue(scrolled);
    return !m_done;
}

void ItemListBox::retire(QList<QVariantList>&& rows)
{
    const bool draining = !m_retired.isEmpty();
    if (m_retired.isEmpty())
        m_retired = std::move(rows);
    else
        m_retired.append(std::move(rows));
    if (draining || m_retired.isEmpty())
        return;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        m_retired.resize(std::max<qsizetype>(0, m_retired.size() - stepRows));
        if (m_retired.isEmpty())
            timer->deleteLater();
    });
    timer->start(0);
}

void ItemListBox::finish()
{
    while (step()) {
    }
}
