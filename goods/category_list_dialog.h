#pragma once

#include <QDialog>

class CategoryEditor;
class DataGrid;

// "商品类别设置": the category list with add, change and delete.
class CategoryListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CategoryListDialog(QWidget* parent = nullptr);
    // Reads the list again and shows it modally.
    void showList();

private:
    void reload();
    void add();
    void change();
    void remove();

    DataGrid* m_grid;
    CategoryEditor* m_editor;
};
