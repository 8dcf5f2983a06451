#include "widgets/data_grid.h"

#include "db/text_format.h"
#include "widgets/messages.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor cellLineColor(0, 128, 192);
const QString footerCaption = u"合    计"_s;

bool isNumericFormat(const QString& format)
{
    return !format.isEmpty();
}

} // namespace

// The rows of a db::Table arranged by the grid's columns; the edit role carries the raw value for sorting.
class TableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<GridColumn>& columns)
    {
        beginResetModel();
        m_columns = columns;
        mapColumns();
        endResetModel();
    }
    void setTable(const db::Table& table)
    {
        beginResetModel();
        m_table = table;
        mapColumns();
        endResetModel();
    }
    const db::Table& table() const { return m_table; }
    QVariant raw(int row, int column) const
    {
        const int source = m_sourceColumn.value(column, -1);
        return source < 0 ? QVariant() : m_table.rows.at(row).at(source);
    }
    double sum(int column) const
    {
        double total = 0;
        for (int r = 0; r < m_table.rowCount(); ++r)
            total += raw(r, column).toDouble();
        return total;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_table.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const GridColumn& column = m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return text::masked(raw(index.row(), index.column()), column.format);
        case Qt::EditRole:
            return raw(index.row(), index.column());
        case Qt::BackgroundRole:
            return column.background.isValid() ? QVariant(column.background) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (isNumericFormat(column.format) ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns.at(section).title;
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    void mapColumns()
    {
        m_sourceColumn.clear();
        for (const GridColumn& c : std::as_const(m_columns))
            m_sourceColumn << m_table.columnOf(c.field);
    }

    QList<GridColumn> m_columns;
    QList<int> m_sourceColumn;
    db::Table m_table;
};

namespace {

// Orders rows by raw values: numbers as numbers, texts as texts, empty cells first.
class SortProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant a = left.data(Qt::EditRole);
        const QVariant b = right.data(Qt::EditRole);
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        const bool numbers = a.canConvert<double>() && b.canConvert<double>() &&
                             a.metaType().id() != QMetaType::QString &&
                             b.metaType().id() != QMetaType::QString;
        if (numbers)
            return a.toDouble() < b.toDouble();
        return a.toString().compare(b.toString()) < 0;
    }
};

// Draws the thin blue lines along each cell's bottom and right edges.
class CellLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(cellLineColor);
        const QRect r = option.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

// The footer row under the list, kept in line with the columns above it.
class GridFooter : public QWidget
{
public:
    GridFooter(QTableView* view, DataGrid* grid) : QWidget(grid), m_view(view), m_grid(grid)
    {
        setObjectName(u"GridFooter"_s);
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE8, 0xF4, 0xFC));
        const QStringList texts = m_grid->footerTexts();
        const QHeaderView* header = m_view->horizontalHeader();
        const int offset = m_view->frameWidth() +
                           (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
        for (int c = 0; c < texts.size(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QRect cell(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                             height());
            p.setPen(cellLineColor);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(palette().color(QPalette::WindowText));
            const bool right = c > 0 && isNumericFormat(m_grid->columns().at(c).format);
            p.drawText(cell.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignHCenter), texts.at(c));
        }
        p.setPen(cellLineColor);
        p.drawLine(rect().topLeft(), rect().topRight());
    }

private:
    QTableView* m_view;
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_model(new TableModel(this)), m_proxy(new SortProxy(this)),
      m_view(new QTableView(this))
{
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(Qt::EditRole);
    m_view->setObjectName(u"GridView"_s);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(new CellLineDelegate(m_view));
    m_view->setShowGrid(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStyleSheet(u"QHeaderView::section { background-color: #87CEEB; padding: 3px; border: 0px;"
                          " border-right: 1px solid #0080C0; border-bottom: 1px solid #0080C0; }"_s);

    m_footer = new GridFooter(m_view, this);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::clickTitle);
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowActivated(m_proxy->mapToSource(index).row());
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Q_EMIT currentRowChanged(current.isValid() ? m_proxy->mapToSource(current).row() : -1);
            });

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::search);
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        m_view->setColumnWidth(c, columns.at(c).width);
    bool sums = false;
    for (const GridColumn& c : columns)
        sums = sums || c.sum;
    if (sums)
        m_footer->show();
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::setQuery(const db::Query& query)
{
    setTable(db::select(query.sql, query.params));
}

void DataGrid::setTable(const db::Table& table)
{
    m_proxy->sort(-1);
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_model->setTable(table);
    if (table.rowCount() > 0)
        m_view->selectRow(0);
    m_footer->update();
}

const db::Table& DataGrid::table() const
{
    return m_model->table();
}

QStringList DataGrid::fields() const
{
    return table().fields;
}

QList<db::FieldKind> DataGrid::fieldKinds() const
{
    return table().kinds;
}

void DataGrid::forEachShownRow(const std::function<bool(const QVariantList& values)>& visit) const
{
    for (int row : shownOrder()) {
        if (!visit(table().rows.at(row)))
            return;
    }
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

int DataGrid::currentRow() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_proxy->mapToSource(index).row() : -1;
}

QVariant DataGrid::currentValue(const QString& field) const
{
    return table().value(currentRow(), field);
}

void DataGrid::selectRow(int tableRow)
{
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(tableRow, 0));
    if (index.isValid())
        m_view->selectRow(index.row());
}

QList<int> DataGrid::shownOrder() const
{
    QList<int> order;
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        order << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
    return order;
}

QString DataGrid::shownText(int shownRow, int column) const
{
    return m_proxy->index(shownRow, column).data(Qt::DisplayRole).toString();
}

QStringList DataGrid::footerTexts() const
{
    QStringList texts;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c == 0)
            texts << footerCaption;
        else if (m_columns.at(c).sum)
            texts << text::masked(m_model->sum(c),
                                  m_columns.at(c).format.isEmpty() ? u"0.00"_s : m_columns.at(c).format);
        else
            texts << QString();
    }
    return texts;
}

void DataGrid::clickTitle(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // A descending column turns ascending; anything else (unsorted, ascending, another column) turns
    // descending.
    const bool wasDescending = column == m_sortColumn && m_descending;
    m_descending = !wasDescending;
    m_sortColumn = column;
    const int current = currentRow();
    m_proxy->sort(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (current >= 0)
        selectRow(current);
    m_footer->update();
}

void DataGrid::search()
{
    bool ok = false;
    const QString wanted =
        QInputDialog::getText(this, u"查找"_s, u"查找内容："_s, QLineEdit::Normal, {}, &ok).trimmed();
    if (!ok || wanted.isEmpty())
        return;
    const int rows = m_proxy->rowCount();
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    for (int i = 0; i < rows; ++i) {
        const int r = (start + i) % rows;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (shownText(r, c).contains(wanted, Qt::CaseInsensitive)) {
                m_view->selectRow(r);
                m_view->scrollTo(m_proxy->index(r, c));
                return;
            }
        }
    }
    messages::info(this, u"没有找到“"_s + wanted + u"”！"_s);
}
