#pragma once

#include <QLayout>
#include <QList>

#include <initializer_list>

// Lays its widgets out in a row that wraps onto a further row when the width runs short, so a page's
// buttons stay on screen at 1024 pixels and still stand in one row on a wide screen. Rows line up at the
// left or, with Qt::AlignRight, at the right end.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(Qt::Alignment alignment = Qt::AlignLeft, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside rect (or only measures when place is false); returns the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    Qt::Alignment m_alignment;
    int m_spacing;
};

// A page's row of buttons, in this order, wrapping when the page is narrow.
FlowLayout* makeButtonFlow(std::initializer_list<QWidget*> buttons, Qt::Alignment alignment = Qt::AlignLeft);
