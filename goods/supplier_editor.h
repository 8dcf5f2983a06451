#pragma once

#include "goods/purchasing.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "供应商资料维护": a new supplier (the screen stays open for the next one) or a stored one.
class SupplierEditor : public QDialog
{
    Q_OBJECT
public:
    explicit SupplierEditor(QWidget* parent = nullptr);

    void addSuppliers();
    void editSupplier(qint64 number);

private:
    void fill(const purchasing::Supplier& supplier);
    void save();

    purchasing::Supplier m_supplier;
    QLineEdit* m_name;
    QLineEdit* m_contact;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QLineEdit* m_bank;
    QPlainTextEdit* m_memo;
};
