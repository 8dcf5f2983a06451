#pragma once

#include "members/gifts.h"

#include <QDialog>

class DataGrid;
class GiftQuantityDialog;
class ItemChooser;
class MemberChooser;
class NumberField;
class QCheckBox;
class QDateEdit;
class QLabel;
class ScanField;

// "礼品赠送": a gift being entered. The member by card number or chooser, the points to take, lines by
// item number, barcode or the item chooser with their quantities; "确定" records it all at once and
// prints the gift receipt when "打印小票" is ticked. Leaving the screen any other way writes nothing.
class GiftEntryDialog : public QDialog
{
    Q_OBJECT
public:
    GiftEntryDialog(MemberChooser* memberChooser, QWidget* parent = nullptr);

    // Empties the screen and the work table, takes a new gift number and shows the screen modally.
    void start();

    void enterCard();
    void chooseMember();
    void enterItem();
    void addFromChooser();
    void deleteLine();
    void editQuantity();
    void confirm();

    DataGrid* lineGrid() const { return m_lines; }
    ItemChooser* itemChooser() const { return m_itemChooser; }
    GiftQuantityDialog* quantityDialog() const { return m_quantity; }
    QString giftNumber() const { return m_number; }

Q_SIGNALS:
    void recorded();

private:
    void showMember(const gifts::GiftMember& member);
    void reloadLines();
    bool hasLines();

    MemberChooser* m_memberChooser;
    ItemChooser* m_itemChooser;
    GiftQuantityDialog* m_quantity;
    qint64 m_memberId = 0;
    QString m_number;
    ScanField* m_cardEntry;
    QLabel* m_card;
    QLabel* m_name;
    QLabel* m_points;
    QLabel* m_level;
    QLabel* m_spent;
    QLabel* m_checkouts;
    NumberField* m_deduct;
    QLabel* m_numberLabel;
    ScanField* m_itemEntry;
    DataGrid* m_lines;
    QLabel* m_worker;
    QDateEdit* m_date;
    QCheckBox* m_print;
};
