#include "widgets/function_page.h"

#include <QLabel>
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
