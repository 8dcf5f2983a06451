#include "widgets/function_page.h"

#include "widgets/data_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FunctionPage::FunctionPage(const QString& key, const QString& caption, QWidget* parent)
    : QWidget(parent), m_key(key), m_caption(new QLabel(caption, this)), m_body(new QVBoxLayout)
{
    setObjectName(u"Page_"_s + key);
    m_caption->setObjectName(u"PanelCaption"_s);
    m_caption->setProperty("panelCaption", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_caption);
    layout->addLayout(m_body, 1);
}

QString FunctionPage::caption() const
{
    return m_caption->text();
}

void FunctionPage::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void FunctionPage::focusStart()
{
    // Qt would give the focus to the page's first control, which on a document page is its date: a
    // card number scanned there became the document's year.
    QWidget* start = m_start;
    // The page's own list, not one of the choosers it keeps hidden.
    for (DataGrid* grid : findChildren<DataGrid*>())
        if (!start && grid->isVisibleTo(this))
            start = grid->view();
    if (!start) {
        start = nextInFocusChain();
        while (start != this && (!isAncestorOf(start) || !start->isVisibleTo(this) || !start->isEnabled() ||
                                 !(start->focusPolicy() & Qt::TabFocus)))
            start = start->nextInFocusChain();
    }
    start->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(start))
        edit->selectAll();
}
