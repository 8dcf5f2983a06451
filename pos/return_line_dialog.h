#pragma once

#include <QDialog>

class NumberField;
class QLabel;

// "修改退货信息": the quantity and unit price of one return line. The quantity is shown positive.
class ReturnLineDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReturnLineDialog(QWidget* parent = nullptr);

    // Shows the line modally; true when the line was changed.
    bool edit(qint64 lineId, const QString& itemNumber, const QString& itemName, double quantity,
              double price);

private:
    void confirm();

    qint64 m_lineId = 0;
    QLabel* m_number;
    QLabel* m_name;
    NumberField* m_quantity;
    NumberField* m_price;
};
