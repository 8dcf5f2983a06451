#pragma once

#include <QLineEdit>

#include <optional>

// The one field every editor and dialog types numbers into. It shows a stored value exactly as stored
// (10.625 stays 10.625), reads full-width digits, point and minus as ASCII, and never changes what was
// typed: a text that is not a number, or a number outside the field's range, is refused when read, with
// a message that names the field.
class NumberField : public QLineEdit
{
    Q_OBJECT
public:
    // label names the field in messages ("单价", "数量").
    NumberField(const QString& label, QWidget* parent = nullptr);

    void setRange(double minimum, double maximum); // both ends allowed
    void setWholeNumbers(bool whole);              // refuse decimals (points, counts)
    // Money changing hands (a top-up, a payment, an expense): more than two decimals are refused, except
    // asItStands, an amount the program worked out itself, which is taken as shown.
    void setCents(bool cents, std::optional<double> asItStands = std::nullopt);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    const QString& label() const { return m_label; }

    // Shows a value in its shortest decimal text; an empty field for NULL.
    void setValue(double value);
    void clearValue() { clear(); }

    // The typed value, or nothing when the text is not a number in range. An empty field reads as
    // emptyValue when one is given, else it is refused.
    std::optional<double> value() const;
    // Why value() is empty: the message the operator sees, naming the field; empty when it reads.
    QString refusal() const;
    // Reads the value; on refusal shows the message, puts the cursor into the field and returns
    // nothing.
    std::optional<double> read();

    void setEmptyValue(std::optional<double> emptyValue) { m_empty = emptyValue; }

protected:
    // Taking the focus selects the whole text, by a click as well as by Tab, so that typing replaces
    // a shown "0.00" instead of mixing the new digits into it.
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    double m_min;
    double m_max;
    bool m_whole = false;
    bool m_cents = false;
    std::optional<double> m_asItStands;
    bool m_selectOnRelease = false;
    std::optional<double> m_empty;
};
