#pragma once

#include <QDialog>

class NumberField;

// "统一折扣": one discount for every line of the cart, each repriced from its list price.
class DiscountDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DiscountDialog(QWidget* parent = nullptr);

    // Starts at 1 with the value selected and shows the dialog modally. Returns whether the cart was
    // repriced.
    bool run();

private:
    void confirm();

    NumberField* m_value;
};
