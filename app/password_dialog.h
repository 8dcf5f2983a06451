#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;

// "修改个人密码": the operator changes his own password.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    // Empties the fields, names the operator in the group caption and shows the dialog.
    void open(const QString& operatorId, const QString& operatorName);

private:
    void save();

    QString m_operatorId;
    QGroupBox* m_group;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
};
