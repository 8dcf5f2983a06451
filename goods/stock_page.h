#pragma once

#include "widgets/function_page.h"

class DataGrid;
class NumberField;
class QComboBox;
class SearchField;
class QTreeWidget;

// "即时库存查询": every item's stock with its sale and cost value, by a stock comparison and a text, or by
// category.
class StockPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit StockPage(QWidget* parent = nullptr);

    bool enter() override;

private:
    void search();
    void showCategory();

    QTreeWidget* m_tree;
    QComboBox* m_comparison;
    NumberField* m_limit;
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
};
