#pragma once

#include "db/query.h"
#include "widgets/function_page.h"

class DataGrid;
class QComboBox;
class QDateEdit;
class SearchField;

// "商品销售明细查询": posted sales and returns with the lines of the selected one; search, reprint,
// list printing and export, and deletion of a document.
class RecordsPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit RecordsPage(QWidget* parent = nullptr);

    // Opens on today's documents.
    bool enter() override;

    void search();
    void searchAll();

private:
    void showDocuments(const db::Query& query);
    void showLinesOfCurrent();
    void deleteDocument();
    void reprint(bool small);

    bool m_filling = false;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_documents;
    DataGrid* m_lines;
};
