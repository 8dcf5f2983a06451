#include "widgets/number_field.h"

#include "db/text_format.h"
#include "widgets/messages.h"

#include <cmath>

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
