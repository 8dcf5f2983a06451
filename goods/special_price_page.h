/*
 * Declares the special price page: a searchable grid of special price records, with entry through
 * a dialog, deletion of the current row, and print and export.
 */
#pragma once

#include "widgets/function_page.h"

class DataGrid;
class QComboBox;
class SearchField;
class SpecialPriceDialog;

// "商品特价管理": the special price records, their entry and deletion.
class SpecialPricePage : public FunctionPage
{
    Q_OBJECT
public:
    explicit SpecialPricePage(QWidget* parent = nullptr);

    bool enter() override;

private:
    void search();
    void addRecord();
    void deleteRecord();

    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    SpecialPriceDialog* m_entry;
};
