#pragma once

#include <QDialog>

class DataGrid;
class SupplierEditor;

// "供应商设置": the supplier list with add, change, delete and export.
class SupplierListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SupplierListDialog(QWidget* parent = nullptr);
    // Reads the list again and shows it modally.
    void showList();

private:
    void reload();
    void add();
    void change();
    void remove();
    void exportSuppliers();

    DataGrid* m_grid;
    SupplierEditor* m_editor;
};
