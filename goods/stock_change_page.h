#pragma once

#include "widgets/function_page.h"

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class StockChangeEditor;

// "库存商品变动管理": stock adjustments within dates, their entry and deletion.
class StockChangePage : public FunctionPage
{
    Q_OBJECT
public:
    explicit StockChangePage(QWidget* parent = nullptr);

    bool enter() override;

private:
    void search();
    void searchAll();
    void addAdjustments();
    void deleteAdjustment();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_field;
    QLineEdit* m_text;
    DataGrid* m_grid;
    StockChangeEditor* m_editor;
};
