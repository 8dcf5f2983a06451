#pragma once

#include "widgets/function_page.h"

class DataGrid;
class DeliveryDialog;
class QComboBox;
class QDateEdit;
class QLineEdit;
class SupplierListDialog;

// "采购进货管理": the stored stock-in rows within dates, their deletion, the delivery entry and the
// suppliers.
class PurchasePage : public FunctionPage
{
    Q_OBJECT
public:
    explicit PurchasePage(QWidget* parent = nullptr);

    bool enter() override;

private:
    void search();
    void searchAll();
    void enterDelivery();
    void deleteRow();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_field;
    QLineEdit* m_text;
    DataGrid* m_grid;
    DeliveryDialog* m_delivery;
    SupplierListDialog* m_suppliers;
};
