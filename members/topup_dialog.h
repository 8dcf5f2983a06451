#pragma once

#include <QDialog>

class MemberChooser;
class NumberField;
class QDateEdit;
class QLabel;
class QPlainTextEdit;

// "会员充值": a member chosen in the member chooser, the amount, the date and a note. "写卡" writes the
// member's card number to a card through the card reader.
class TopUpDialog : public QDialog
{
    Q_OBJECT
public:
    TopUpDialog(MemberChooser* chooser, QWidget* parent = nullptr);

    // Empties the member and the note, sets the amount to 0 and the date to today, and shows the screen.
    void start();
    void chooseMember();
    void writeCard();
    void confirm();

Q_SIGNALS:
    void recorded();

private:
    MemberChooser* m_chooser;
    qint64 m_memberId = 0;
    QLabel* m_card;
    QLabel* m_name;
    QLabel* m_balance;
    NumberField* m_amount;
    QDateEdit* m_date;
    QPlainTextEdit* m_note;
};
