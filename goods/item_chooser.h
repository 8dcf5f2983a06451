#pragma once

#include <QDialog>

#include <functional>

class DataGrid;
class ItemListBox;
class QComboBox;
class QLabel;
class SearchField;

// What the chooser hands to its caller: the chosen goods row.
struct ChosenItem
{
    qint64 id = 0;
    QString number;
    QString name;
    double salePrice = 0;
    double inPrice = 0;
    double qty = 0;
};

// "选择商品": the goods list with search and category tree that every screen entering goods opens. The
// caller names its mode ("sale", "saleout", "zengsong", "jinhuo", "biandong", "tejia") and receives the
// double-clicked item; the chooser then closes. It keeps its field choice and search text between
// showings.
class ItemChooser : public QDialog
{
    Q_OBJECT
public:
    using Handler = std::function<void(const ChosenItem&)>;

    explicit ItemChooser(QWidget* parent = nullptr);

    // "添加新商品" runs this: the goods tab's add action, registered by the goods tab.
    static void setAddItemAction(std::function<void()> action);

    // Rebuilds the category tree, sets the mode, searches once and shows the chooser modally.
    void choose(const QString& mode, Handler handler);
    QString mode() const;

private:
    void search();
    void pick();

    QComboBox* m_field;
    SearchField* m_text;
    ItemListBox* m_list;
    DataGrid* m_grid;
    QLabel* m_mode;
    Handler m_handler;
};
