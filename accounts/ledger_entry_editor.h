#pragma once

#include "accounts/ledger.h"

#include <QDialog>

class NumberField;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// "收支录入": enters a new income or expense entry, keeping the screen open for the next, or changes a
// stored one and closes. Closing abandons what was not saved.
class LedgerEntryEditor : public QDialog
{
    Q_OBJECT
public:
    explicit LedgerEntryEditor(QWidget* parent = nullptr);

    // Shows the editor modal on a new entry dated today ("ins").
    void editNew();
    // Shows the editor modal on the stored entry ("edit").
    void editStored(qint64 id);

    void save();
    QString mode() const { return m_mode; }

private:
    void show(const ledger::Entry& entry);

    QString m_mode;
    ledger::Entry m_entry;
    QLineEdit* m_name;
    QComboBox* m_type;
    NumberField* m_amount;
    QDateEdit* m_date;
    QPlainTextEdit* m_memo;
};
