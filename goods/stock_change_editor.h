#pragma once

#include <QDialog>

class ItemChooser;
class NumberField;
class QComboBox;
class QDateEdit;
class QLineEdit;
class ScanField;

// "库存变动录入": one stock adjustment after another; the screen stays open after each save.
class StockChangeEditor : public QDialog
{
    Q_OBJECT
public:
    explicit StockChangeEditor(QWidget* parent = nullptr);

    // Starts a new adjustment and shows the screen modally.
    void enter();

private:
    void startNew();
    void lookUp();
    void chooseItem();
    void save();

    qint64 m_itemId = 0;
    ScanField* m_code;
    QLineEdit* m_name;
    QComboBox* m_direction;
    QComboBox* m_reason;
    NumberField* m_qty;
    QDateEdit* m_date;
    ItemChooser* m_chooser;
};
