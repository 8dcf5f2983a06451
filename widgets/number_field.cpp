#include "widgets/number_field.h"

#include "db/text_format.h"
#include "widgets/messages.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// The largest magnitude a field takes unless told otherwise: beyond it a double stops holding cents.
constexpr double widestRange = 1e12;
} // namespace

NumberField::NumberField(const QString& label, QWidget* parent)
    : QLineEdit(parent), m_label(label), m_min(-widestRange), m_max(widestRange)
{
    setMaxLength(32);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void NumberField::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void NumberField::setWholeNumbers(bool whole)
{
    m_whole = whole;
}

void NumberField::setCents(bool cents, std::optional<double> asItStands)
{
    m_cents = cents;
    m_asItStands = asItStands;
}

void NumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The click that brings the focus places the cursor when the button comes up: select after it.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectOnRelease = true;
    else if (event->reason() == Qt::OtherFocusReason)
        selectAll();
}

void NumberField::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A drag that marked part of the text keeps its mark.
    if (std::exchange(m_selectOnRelease, false) && !hasSelectedText())
        selectAll();
}

void NumberField::setValue(double value)
{
    setText(text::number(value));
}

QString NumberField::refusal() const
{
    if (text().trimmed().isEmpty() && m_empty)
        return {};
    double v = 0;
    if (!text::parseNumber(text(), &v))
        return u"输入不合法，%1必须是数字！"_s.arg(m_label);
    if (m_whole && v != std::trunc(v))
        return u"输入不合法，%1必须是整数！"_s.arg(m_label);
    // A value of whole cents reads back from its two-decimal text unchanged; 100.555 does not. The
    // amount as it stands is compared by its shown text, as the operator sees it.
    double cents = 0;
    if (m_cents && !(text::parseNumber(text::fixed2(v), &cents) && cents == v) &&
        !(m_asItStands && text::number(*m_asItStands) == text::number(v)))
        return u"输入不合法，%1最多只能有两位小数！"_s.arg(m_label);
    if (v < m_min || v > m_max)
        return u"输入不合法，%1必须在%2到%3之间！"_s.arg(m_label, text::number(m_min), text::number(m_max));
    return {};
}

std::optional<double> NumberField::value() const
{
    if (!refusal().isEmpty())
        return std::nullopt;
    if (text().trimmed().isEmpty())
        return m_empty;
    double v = 0;
    text::parseNumber(text(), &v);
    return v;
}

std::optional<double> NumberField::read()
{
    const QString why = refusal();
    if (!why.isEmpty()) {
        messages::info(this, why);
        setFocus();
        selectAll();
        return std::nullopt;
    }
    return value();
}
