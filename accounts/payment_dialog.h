#pragma once

#include <QDialog>

class NumberField;
class QCheckBox;
class QDateEdit;
class QLabel;
class QTimer;

// "客户收款管理": takes one payment against a receivable, shows what is still owed as the amount is
// typed, and previews the receipt of the payment stored.
class PaymentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PaymentDialog(QWidget* parent = nullptr);

    struct Receivable
    {
        qint64 id = 0;
        QString saleNumber;
        QString customer;
        double balance = 0;
    };
    // Shows the screen modal for the receivable; true when a payment was stored.
    bool collect(const Receivable& receivable);

    void confirm();
    // "结清": the whole balance is paid.
    void payAll();
    // What is still owed after the amount typed, as the timer shows it.
    void showRemaining();

private:
    Receivable m_receivable;
    bool m_paid = false;
    QLabel* m_customer;
    NumberField* m_due;
    NumberField* m_amount;
    NumberField* m_remaining;
    QDateEdit* m_date;
    QCheckBox* m_printReceipt;
    QTimer* m_timer;
};
