#pragma once

#include <QDialog>

class ItemChooser;
class NumberField;
class QDateEdit;
class QLabel;

// "商品特价管理": enters one special price for an item picked in the item chooser.
class SpecialPriceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SpecialPriceDialog(QWidget* parent = nullptr);
    // Empties the item, sets the price to 0 and both dates to today, and shows the dialog modally.
    // Returns whether a record was entered.
    bool enter();

private:
    void chooseItem();
    void save();

    qint64 m_itemId = 0;
    QLabel* m_number;
    QLabel* m_name;
    QLabel* m_price;
    NumberField* m_special;
    QDateEdit* m_first;
    QDateEdit* m_last;
    ItemChooser* m_chooser;
};
