#pragma once

#include "widgets/function_page.h"

class DataGrid;
class QComboBox;
class SearchField;

// The member consumption list of the statistics module, ranked by total spending.
class MemberConsumptionPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit MemberConsumptionPage(QWidget* parent = nullptr);

    bool enter() override;

    void search();
    void showAll();
    void print();
    void exportRows();

    DataGrid* grid() const { return m_grid; }

private:
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
};
