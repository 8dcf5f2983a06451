#pragma once

#include "widgets/function_page.h"

class DataGrid;
class LedgerEntryEditor;
class QComboBox;
class QDateEdit;
class SearchField;

// "日常收支管理": the ledger of sundry income and expenses within two dates, with entry, change, deletion
// and export.
class LedgerPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit LedgerPage(QWidget* parent = nullptr);

    // Opens on today's entries with the search text cleared.
    bool enter() override;

    void search();
    void searchAll();
    void addEntry();
    void changeEntry();
    void deleteEntry();

private:
    // The search that filled the list last runs again after a change.
    void refresh();

    bool m_all = false;
    QComboBox* m_field;
    SearchField* m_text;
    QDateEdit* m_from;
    QDateEdit* m_to;
    DataGrid* m_grid;
    LedgerEntryEditor* m_editor;
};
