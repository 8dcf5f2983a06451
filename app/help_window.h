#pragma once

#include <QDialog>

class QTextBrowser;

// "系统帮助": the program's own help in Chinese, shipped inside the program, beside the window the
// cashier works in.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
