#pragma once

#include "admin/users.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "用户资料编辑": one operator's number, name, password and remark. Adding stays open for the next
// operator after each save; changing closes on save.
class UserEditor : public QDialog
{
    Q_OBJECT
public:
    explicit UserEditor(QWidget* parent = nullptr);

    void addUsers();
    void editUser(const users::User& user);
    void save();

Q_SIGNALS:
    // An operator was written; the list reads again and shows him.
    void saved(const QString& id);

private:
    void startNewUser();

    QLineEdit* m_number;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QPlainTextEdit* m_memo;
    users::Mode m_mode = users::Mode::Insert;
    QString m_originalId;
};
