#pragma once

#include <QDialog>

class DataGrid;
class DeliveryLineEditor;
class ItemChooser;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class ScanField;

// "进货单录入": one delivery being entered. Its lines live in the work table until "确定" saves them;
// "取消" and closing the window throw them away.
class DeliveryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeliveryDialog(QWidget* parent = nullptr);

    // Prepares the screen and shows it modally; true when a delivery was saved.
    bool enter();

    void reject() override;

private:
    void reloadLines();
    void addByCode();
    void chooseItem();
    void deleteLine();
    void editLine();
    void save();

    QLineEdit* m_batch;
    QComboBox* m_supplier;
    QDateEdit* m_date;
    QPlainTextEdit* m_memo;
    ScanField* m_code;
    DataGrid* m_lines;
    ItemChooser* m_chooser;
    DeliveryLineEditor* m_lineEditor;
};
