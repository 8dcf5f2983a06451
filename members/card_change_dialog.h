#pragma once

#include <QDialog>

class MemberChooser;
class ScanField;

// Moves a member to a new card number.
class CardChangeDialog : public QDialog
{
    Q_OBJECT
public:
    CardChangeDialog(MemberChooser* chooser, QWidget* parent = nullptr);

    // Shows the screen with the member's card in the old-card field and an empty new-card field.
    void changeCard(const QString& oldCard);
    void chooseOldCard();
    // "确定": the checks, the change and its message.
    void confirm();

Q_SIGNALS:
    void cardChanged();

private:
    MemberChooser* m_chooser;
    ScanField* m_oldCard;
    ScanField* m_newCard;
};
