#pragma once

#include "widgets/function_page.h"

class DataGrid;
class PaymentDialog;
class QComboBox;
class SearchField;

// "客户应收管理": the open receivables, payments against them, and clearing those paid in full.
class ReceivablesPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit ReceivablesPage(QWidget* parent = nullptr);

    // Opens with the search text cleared on every receivable.
    bool enter() override;

    void search();
    void searchAll();
    void takePayment();
    void clearSettled();

private:
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    PaymentDialog* m_payment;
};
