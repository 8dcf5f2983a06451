#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window "系统登陆": the operator list, the password and the shop label.
class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    void setShopName(const QString& name);
    void setOperators(const QStringList& names);
    void setOperatorName(const QString& name);
    QString operatorName() const;
    void clearPassword();
    // Shows the administrator's initial password at the lower left; an empty text hides the label.
    void setInitialPassword(const QString& password);

Q_SIGNALS:
    // The operator pressed "确定(&F)" or Enter in the password field.
    void loginRequested(const QString& name, const QString& password);
    // "退出(&X)" or the frame's close button: the program ends.
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* m_shopLabel;
    QComboBox* m_name;
    QLineEdit* m_password;
    QLabel* m_initialPassword;
};
