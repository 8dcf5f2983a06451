#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "软件锁定": stays over everything until the operator who locked it types his password.
class LockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LockDialog(QWidget* parent = nullptr);
    // Locks for this operator and waits until his password is typed.
    void lock(const QString& operatorName);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tryUnlock();

    QString m_operator;
    QLabel* m_message;
    QLineEdit* m_password;
};
