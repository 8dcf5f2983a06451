#pragma once

#include "widgets/function_page.h"

class CategoryListDialog;
class DataGrid;
class ItemEditor;
class ItemListBox;
class QComboBox;
class SearchField;

// "商品档案管理": the category tree and the searchable goods list, with the item editor and the category
// list behind its buttons.
class GoodsPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit GoodsPage(QWidget* parent = nullptr);

    bool enter() override;
    // "★ 增加": the item editor adding items; the list is searched again when it closes. The item
    // chooser's "添加新商品" runs this too.
    void addItem();

private:
    void search();
    void editItem();
    void deleteItem();
    // "★ 商品条码标签打印" and "★ 标签预览": the labels of the selected items.
    void printLabels(bool preview);

    QComboBox* m_field;
    SearchField* m_text;
    ItemListBox* m_list;
    DataGrid* m_grid;
    ItemEditor* m_editor;
    CategoryListDialog* m_categories;
};
