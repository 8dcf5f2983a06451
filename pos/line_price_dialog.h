#pragma once

#include <QDialog>

class NumberField;
class QLabel;

// "修改售价、折扣": quantity, list price and discount of one cart line.
class LinePriceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LinePriceDialog(QWidget* parent = nullptr);

    // The line as the cart grid shows it.
    struct Line
    {
        qint64 id = 0;
        QString itemNumber;
        QString itemName;
        double quantity = 1;
        double listPrice = 0;
        double discount = 1;
    };
    // Shows the line modally. Returns whether it was changed.
    bool edit(const Line& line);

private:
    void confirm();

    qint64 m_lineId = 0;
    QLabel* m_number;
    QLabel* m_name;
    NumberField* m_quantity;
    NumberField* m_price;
    NumberField* m_discount;
};
