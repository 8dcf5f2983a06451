/*
 * Implements the modal dialog for one ledger entry. editNew() or editStored() loads an Entry into
 * the fields through show() and runs the dialog, and save() builds an Entry from the fields and
 * hands it to ledger::save(). m_mode is set before each run and decides what a successful save
 * does. m_entry keeps the loaded entry, so its id tells ledger::save() whether to insert or
 * update.
 */
#include "accounts/ledger_entry_editor.h"

#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/number_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"收支录入"_s;
const QString nameLabel = u"收支项目："_s;
const QString typeLabel = u"收支类别："_s;
const QString amountLabel = u"金    额："_s;
const QString dateLabel = u"日    期："_s;
const QString memoLabel = u"备注信息："_s;
const QString amountName = u"金额"_s;
const QString saveText = u"保存"_s;
const QString closeText = u"关闭"_s;
const QString newMode = u"ins"_s;
const QString editMode = u"edit"_s;
} // namespace

LedgerEntryEditor::LedgerEntryEditor(QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_type(new QComboBox(this)),
      m_amount(new NumberField(amountName, this)), m_date(makeDateField(this, u"DBDateEdit1"_s)),
      m_memo(new QPlainTextEdit(this))
{
    setObjectName(u"TForm16"_s);
    setWindowTitle(captionText);
    m_name->setObjectName(u"DBEdit1"_s);
    m_type->setObjectName(u"DBComboBox1"_s);
    m_type->addItems({ledger::incomeText, ledger::expenseText});
    m_amount->setObjectName(u"DBNumberEdit1"_s);
    const double most = std::numeric_limits<double>::max();
    // The amount may have either sign, since a stored expense is read back negative and must be
    // shown that way.
    m_amount->setRange(-most, most);
    m_amount->setEmptyValue(0.0);
    m_amount->setCents(true);
    m_memo->setObjectName(u"DBMemo1"_s);
    m_memo->setFixedHeight(70);

    auto* group = new QGroupBox(captionText, this);
    auto* form = new QFormLayout(group);
    form->addRow(nameLabel, m_name);
    form->addRow(typeLabel, m_type);
    form->addRow(amountLabel, m_amount);
    form->addRow(dateLabel, m_date);
    form->addRow(memoLabel, m_memo);
    const ConfirmButtons buttons = makeConfirmButtons(this, saveText, closeText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    setMinimumWidth(380);

    connect(buttons.ok, &QPushButton::clicked, this, &LedgerEntryEditor::save);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LedgerEntryEditor::show(const ledger::Entry& entry)
{
    m_entry = entry;
    m_name->setText(entry.name);
    // findText gives -1 for a type not in the list, which leaves no type selected, so save() will
    // then ask for the type.
    m_type->setCurrentIndex(m_type->findText(entry.type));
    if (entry.id > 0)
        m_amount->setValue(entry.amount);
    else
        m_amount->setText(u"0.00"_s);
    m_date->setDate(entry.date.isValid() ? entry.date : QDate::currentDate());
    m_memo->setPlainText(entry.memo);
    m_name->setFocus();
}

void LedgerEntryEditor::editNew()
{
    m_mode = newMode;
    show({0, {}, {}, 0, QDate::currentDate(), {}});
    exec();
}

void LedgerEntryEditor::editStored(qint64 id)
{
    ledger::Entry stored;
    // Nothing opens if the lookup did not complete or the row no longer exists, because entry()
    // then returns id 0.
    if (!guarded(this, [&] { stored = ledger::entry(id); }) || stored.id == 0)
        return;
    m_mode = editMode;
    show(stored);
    exec();
}

void LedgerEntryEditor::save()
{
    // The item and the type are asked for before the amount is read, in the order the fields stand.
    if (m_name->text().isEmpty() || m_type->currentIndex() < 0) {
        messages::info(this, m_name->text().isEmpty() ? ledger::needNameText : ledger::needTypeText);
        return;
    }
    const std::optional<double> amount = m_amount->read();
    if (!amount)
        return;
    // Starting from m_entry keeps its id, so a stored entry is updated and a new one (id 0) is
    // inserted.
    ledger::Entry entry = m_entry;
    entry.name = m_name->text();
    entry.type = m_type->currentIndex() < 0 ? QString() : m_type->currentText();
    entry.amount = *amount;
    entry.date = m_date->date();
    entry.memo = m_memo->toPlainText();
    Outcome outcome;
    // When guarded returns false the dialog stays open with the fields as typed.
    if (!guarded(this, [&] { outcome = ledger::save(entry); }))
        return;
    if (!outcome.ok) {
        messages::info(this, outcome.message);
        return;
    }
    messages::info(this, ledger::savedText);
    // In new mode the form is reset to a fresh entry with id 0, so the next save inserts another
    // row instead of overwriting the one just stored. In edit mode the dialog closes.
    if (m_mode == newMode)
        show({0, {}, {}, 0, QDate::currentDate(), {}});
    else
        accept();
}
