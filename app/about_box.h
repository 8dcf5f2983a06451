#pragma once

#include <QDialog>

// "关于本系统": the product, its version and how to reach its maker.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
