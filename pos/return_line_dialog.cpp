#include "pos/return_line_dialog.h"

#include "pos/returns.h"
#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"修改退货信息"_s;
const QString numberText = u"商品编号："_s;
const QString nameText = u"商品名称："_s;
const QString quantityText = u"退货数量："_s;
const QString priceText = u"退货单价："_s;
const QString okText = u"确定"_s;
const QString cancelText = u"取消"_s;

QDoubleSpinBox* numberField(QWidget* parent, const QString& name)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(name);
    // Out-of-range values are typed on purpose so the checks can name them.
    field->setRange(-999999, 999999);
    field->setDecimals(2);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return field;
}
} // namespace

ReturnLineDialog::ReturnLineDialog(QWidget* parent)
    : QDialog(parent), m_number(new QLabel(this)), m_name(new QLabel(this)),
      m_quantity(numberField(this, u"bsSkinNumericEdit1"_s)),
      m_price(numberField(this, u"bsSkinNumericEdit2"_s))
{
    setObjectName(u"TForm46"_s);
    setWindowTitle(captionText);
    m_number->setObjectName(u"bsSkinLabel1"_s);
    m_name->setObjectName(u"bsSkinLabel2"_s);
    auto* form = new QFormLayout;
    form->addRow(numberText, m_number);
    form->addRow(nameText, m_name);
    form->addRow(quantityText, m_quantity);
    form->addRow(priceText, m_price);
    const auto [ok, cancel, buttons] = makeConfirmButtons(this, okText, cancelText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(ok, &QPushButton::clicked, this, &ReturnLineDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ReturnLineDialog::edit(qint64 lineId, const QString& itemNumber, const QString& itemName,
                            double quantity, double price)
{
    m_lineId = lineId;
    m_number->setText(itemNumber);
    m_name->setText(itemName);
    m_quantity->setValue(-quantity);
    m_price->setValue(price);
    m_quantity->setFocus();
    m_quantity->selectAll();
    return exec() == QDialog::Accepted;
}

void ReturnLineDialog::confirm()
{
    const Outcome outcome = returns::modifyLine(m_lineId, m_quantity->value(), m_price->value());
    if (!outcome.ok) {
        messages::info(this, outcome.message);
        return;
    }
    accept();
}
