#pragma once

#include "widgets/function_page.h"

class DataGrid;
class MemberChooser;
class QComboBox;
class SearchField;
class TopUpDialog;

// "会员充值管理": the top-up records with their members' current balances, a new top-up, deleting a
// record, the top-up receipt and the printed list.
class TopUpPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit TopUpPage(QWidget* parent = nullptr);

    bool enter() override;

    void search();
    void topUp();
    void deleteTopUp();
    void printReceipt();
    void printRecords();

    DataGrid* grid() const { return m_grid; }
    TopUpDialog* dialog() const { return m_dialog; }

private:
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    MemberChooser* m_chooser;
    TopUpDialog* m_dialog;
};
