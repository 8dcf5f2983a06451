#pragma once

#include <QString>

#include <initializer_list>

class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

// The small controls every page and dialog builds, made one way so they look and behave alike.

// A flat text button of a page's button row ("★ 增加", "★ 打印"…).
QToolButton* makePageButton(QWidget* parent, const QString& text, const QString& objectName);
// A dialog button that Enter in a field does not press by accident.
QPushButton* makeDialogButton(QWidget* parent, const QString& text, const QString& objectName);
// A dialog's buttons at the right end of a row, in this order.
QHBoxLayout* makeButtonRow(std::initializer_list<QWidget*> buttons);
// The confirm and cancel buttons of a small dialog (bsSkinButton1, bsSkinButton2) at the right end of
// a row; Enter in a field confirms.
struct ConfirmButtons
{
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
ConfirmButtons makeConfirmButtons(QWidget* dialog, const QString& okText, const QString& cancelText);
// A date field with a calendar, showing dates as the database keeps them (yyyy-MM-dd).
QDateEdit* makeDateField(QWidget* parent, const QString& objectName);
