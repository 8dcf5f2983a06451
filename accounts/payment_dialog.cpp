/*
 * Implements the payment dialog for one receivable. collect() loads the receivable and runs the
 * dialog modally, and a 200 ms timer keeps the remaining balance in step with the amount being
 * typed. confirm() stores the payment through receivables::pay() and may preview a receipt.
 * m_receivable holds the receivable for the whole run, and m_paid is the result collect() returns,
 * set only once a payment has been stored.
 */
#include "accounts/payment_dialog.h"

#include "accounts/collection_receipt.h"
#include "accounts/receivables.h"
#include "output/report_printer.h"
#include "session/operator_session.h"
#include "session/store_settings.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/number_field.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"客户收款管理"_s;
const QString customerLabel = u"客户名称："_s;
const QString dueLabel = u"应交："_s;
const QString paidLabel = u"已交："_s;
const QString remainingLabel = u"还欠："_s;
const QString settleText = u"结清"_s;
const QString dateLabel = u"收款日期："_s;
const QString printText = u"打印收据(&L)"_s;
const QString okText = u"确定"_s;
const QString cancelText = u"取消"_s;
const QString paidName = u"已交"_s;
} // namespace

PaymentDialog::PaymentDialog(QWidget* parent)
    : QDialog(parent), m_customer(new QLabel(this)), m_due(new NumberField(dueLabel, this)),
      m_amount(new NumberField(paidName, this)), m_remaining(new NumberField(remainingLabel, this)),
      m_date(makeDateField(this, u"DateTimePicker1"_s)), m_printReceipt(new QCheckBox(printText, this)),
      m_timer(new QTimer(this))
{
    setObjectName(u"TForm53"_s);
    setWindowTitle(captionText);
    m_customer->setObjectName(u"bsSkinLabel1"_s);
    m_due->setObjectName(u"bsSkinNumericEdit1"_s);
    m_due->setReadOnly(true);
    m_amount->setObjectName(u"bsSkinCalcEdit1"_s);
    const double most = std::numeric_limits<double>::max();
    // The amount field itself puts no bound on the sum in either direction.
    m_amount->setRange(-most, most);
    m_remaining->setObjectName(u"bsSkinNumericEdit4"_s);
    m_remaining->setReadOnly(true);
    m_remaining->setEnabled(false);
    m_printReceipt->setObjectName(u"bsSkinCheckRadioBox1"_s);
    auto* settle = new QToolButton(this);
    settle->setObjectName(u"bsSkinSpeedButton1"_s);
    settle->setText(settleText);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(customerLabel, this), 0, 0, Qt::AlignRight);
    grid->addWidget(m_customer, 0, 1, 1, 2);
    grid->addWidget(new QLabel(dueLabel, this), 1, 0, Qt::AlignRight);
    grid->addWidget(m_due, 1, 1);
    grid->addWidget(new QLabel(paidLabel, this), 2, 0, Qt::AlignRight);
    grid->addWidget(m_amount, 2, 1);
    grid->addWidget(settle, 2, 2);
    grid->addWidget(new QLabel(remainingLabel, this), 3, 0, Qt::AlignRight);
    grid->addWidget(m_remaining, 3, 1);
    grid->addWidget(new QLabel(dateLabel, this), 4, 0, Qt::AlignRight);
    grid->addWidget(m_date, 4, 1);
    grid->addWidget(m_printReceipt, 5, 1, 1, 2);
    const ConfirmButtons buttons = makeConfirmButtons(this, okText, cancelText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);
    setMinimumWidth(340);

    m_timer->setObjectName(u"Timer1"_s);
    // Every 200 ms the remaining balance is worked out again from the amount field's current text.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &PaymentDialog::showRemaining);
    connect(settle, &QToolButton::clicked, this, &PaymentDialog::payAll);
    connect(buttons.ok, &QPushButton::clicked, this, &PaymentDialog::confirm);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Stopping the timer when the dialog finishes, however it closes, keeps showRemaining() from
    // running between payments; collect() starts it again.
    connect(this, &QDialog::finished, m_timer, &QTimer::stop);
}

bool PaymentDialog::collect(const Receivable& receivable)
{
    m_receivable = receivable;
    // This is cleared on each run, so a cancelled dialog reports no payment even after an earlier
    // payment succeeded.
    m_paid = false;
    m_customer->setText(receivable.customer);
    m_due->setValue(receivable.balance);
    // "结清" pays the balance as it stands, also one with more than cents that an earlier version left.
    m_amount->setCents(true, receivable.balance);
    m_amount->setValue(0);
    m_date->setDate(QDate::currentDate());
    m_printReceipt->setChecked(true);
    // The remaining balance is shown once before the timer starts; with the amount at 0 it equals
    // the full balance.
    showRemaining();
    m_timer->start();
    m_amount->setFocus();
    m_amount->selectAll();
    exec();
    return m_paid;
}

void PaymentDialog::payAll()
{
    m_amount->setValue(m_receivable.balance);
    showRemaining();
}

void PaymentDialog::showRemaining()
{
    // value() gives nothing while the text is not a number, and the last figure then stays. For
    // example, a balance of 120.50 with 100 typed shows 20.50.
    if (const std::optional<double> paid = m_amount->value())
        m_remaining->setValue(m_receivable.balance - *paid);
}

void PaymentDialog::confirm()
{
    // With no readable amount nothing is stored and the dialog stays open.
    const std::optional<double> paid = m_amount->read();
    if (!paid)
        return;
    Outcome outcome;
    if (!guarded(this, [&] { outcome = receivables::pay(m_receivable.id, *paid, m_date->date()); }))
        return;
    if (!outcome.ok) {
        messages::info(this, outcome.message);
        return;
    }
    // This is set as soon as the payment is stored, before the optional receipt.
    m_paid = true;
    if (m_printReceipt->isChecked()) {
        // The receipt carries the amount just paid, not the balance, together with the configured
        // shop name, the trimmed operator name and the chosen payment date.
        const receivables::Collection collection{m_receivable.customer,
                                                 m_receivable.saleNumber,
                                                 *paid,
                                                 StoreSettings::current().fname,
                                                 OperatorSession::current().trimmedName(),
                                                 m_date->date()};
        output::previewReport(this, receivables::collectionReceipt(collection));
    }
    // The success message is shown after the preview. accept() then closes the dialog, which also
    // stops the timer.
    messages::info(this, outcome.message);
    accept();
}
