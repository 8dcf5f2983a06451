#pragma once

#include "widgets/function_page.h"

class CardChangeDialog;
class DataGrid;
class GiftEntryDialog;
class LevelDialog;
class MemberChooser;
class MemberEditor;
class QComboBox;
class SearchField;

// The member tab: the member list with search, the member editor, levels, card change, clearing
// stored value, print and export.
class MembersPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit MembersPage(QWidget* parent = nullptr);

    bool enter() override;

    void search();
    void addMembers();
    void editMember();
    void deleteMember();
    void showLevels();
    // The gift entry screen.
    void giveGift();
    void changeCard();
    void clearStoredValue();
    void print();
    void exportRows();

    DataGrid* grid() const { return m_grid; }
    MemberEditor* editor() const { return m_editor; }
    LevelDialog* levelDialog() const { return m_levels; }
    CardChangeDialog* cardChangeDialog() const { return m_cardChange; }
    MemberChooser* chooser() const { return m_chooser; }

private:
    // The card number of the member under the cursor; says so and gives nothing on an empty list.
    std::optional<QString> currentCard();

    QComboBox* m_field;
    SearchField* m_text;
    DataGrid* m_grid;
    MemberEditor* m_editor;
    LevelDialog* m_levels;
    MemberChooser* m_chooser;
    CardChangeDialog* m_cardChange;
    GiftEntryDialog* m_giftEntry = nullptr;
};
