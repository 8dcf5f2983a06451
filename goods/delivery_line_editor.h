#pragma once

#include <QDialog>

class NumberField;
class QLabel;

// "修改商品进货信息": quantity and purchase price of one line of the delivery being entered.
class DeliveryLineEditor : public QDialog
{
    Q_OBJECT
public:
    explicit DeliveryLineEditor(QWidget* parent = nullptr);

    // Shows the line modally; true when it was changed.
    bool edit(qint64 lineId);

private:
    bool showStored();
    void save();

    qint64 m_lineId = 0;
    QLabel* m_number;
    QLabel* m_name;
    NumberField* m_qty;
    NumberField* m_price;
};
