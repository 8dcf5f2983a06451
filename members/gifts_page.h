#pragma once

#include "widgets/function_page.h"

#include <functional>

class DataGrid;
class GiftEntryDialog;
class MemberChooser;
class QComboBox;
class QDateEdit;
class SearchField;

// "礼品赠送明细": the gifts within two dates with the lines of the selected gift below, a new gift,
// deleting a gift, the receipt reprint, the printed list and the export.
class GiftsPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit GiftsPage(QWidget* parent = nullptr);

    bool enter() override;

    void search();
    void searchAll();
    void newGift();
    void deleteGift();
    void reprint();
    void printGifts();
    void exportGifts();

    DataGrid* gifts() const { return m_gifts; }
    DataGrid* lines() const { return m_lines; }
    GiftEntryDialog* entry() const { return m_entry; }

private:
    void showGifts(const std::function<void()>& query);
    void showLinesOfCurrent();
    bool hasGifts();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_gifts;
    DataGrid* m_lines;
    MemberChooser* m_chooser;
    GiftEntryDialog* m_entry;
    bool m_filling = false;
};
