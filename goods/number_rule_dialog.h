#pragma once

#include <QDialog>

class QComboBox;

// "商品编号设置规则": which two parts make a proposed item number.
class NumberRuleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NumberRuleDialog(QWidget* parent = nullptr);
    // Shows the stored rule and the dialog, modally.
    void edit();

private:
    void save();

    QComboBox* m_first;
    QComboBox* m_second;
};
