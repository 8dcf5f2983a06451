#pragma once

#include <QDialog>

class NumberField;
class QLabel;

// "修改商品数量": the quantity of one line of the gift being entered. With the shop's stock check on, a
// quantity above the item's stock is refused and the editor stays open.
class GiftQuantityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GiftQuantityDialog(QWidget* parent = nullptr);

    // Shows the line; true when a new quantity was saved.
    bool edit(qint64 lineId, const QString& itemNumber, const QString& itemName, double quantity);
    void confirm();

private:
    qint64 m_lineId = 0;
    QLabel* m_number;
    QLabel* m_name;
    NumberField* m_quantity;
};
