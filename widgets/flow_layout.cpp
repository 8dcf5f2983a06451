/*
 * Lays out items left to right and wraps onto a new row when the next would overrun the width.
 * arrange both places the items (from setGeometry) and measures them (from heightForWidth), so the
 * height Qt reserves matches the rows placed. The layout owns its items.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(Qt::Alignment alignment, int spacing) : m_alignment(alignment), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deleting a widget's layout item leaves the widget itself alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // An out-of-range index gives nullptr, which also ends the destructor's loop.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: everything else can wrap beneath it.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All in one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Split into rows first, so a right-aligned row can be shifted as a whole.
    QList<QList<QLayoutItem*>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // A row wraps only when it already holds an item. With width 200, spacing 6 and items 90
        // wide: 90, then 186, then 282 > 200 starts a second row. An item wider than the area
        // still gets a row of its own.
        if (!rows.last().isEmpty() && rowWidth + m_spacing + w > area.width()) {
            rows.append(QList<QLayoutItem*>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : m_spacing) + w;
        rows.last().append(item);
    }
    int y = area.top();
    for (const QList<QLayoutItem*>& row : std::as_const(rows)) {
        if (row.isEmpty())
            continue;
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : row) {
            width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
            height = qMax(height, item->sizeHint().height());
        }
        // Right-aligned, a row 186 wide in an area from 0 to 199 starts at x 14. qMin keeps a
        // too-wide row from starting left of the area.
        int x = (m_alignment & Qt::AlignRight) ? area.right() + 1 - qMin(width, area.width()) : area.left();
        for (QLayoutItem* item : row) {
            const QSize size(qMin(item->sizeHint().width(), area.width()), item->sizeHint().height());
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
            x += size.width() + m_spacing;
        }
        y += height + m_spacing;
    }
    const QMargins m = contentsMargins();
    // Drops the spacing added after the last row. With two rows 30 high and spacing 6, y ends at
    // 72, so 66 is used. With no visible items it is 0.
    const int used = y > area.top() ? y - m_spacing - area.top() : 0;
    return used + m.top() + m.bottom();
}

FlowLayout* makeButtonFlow(std::initializer_list<QWidget*> buttons, Qt::Alignment alignment)
{
    auto* flow = new FlowLayout(alignment);
    for (QWidget* button : buttons)
        flow->addWidget(button);
    return flow;
}
