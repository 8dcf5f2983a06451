#pragma once

#include "widgets/function_page.h"

class BackupDialog;
class InitDialog;

// "数据备份" and "数据恢复": their function buttons open the backup and restore dialog on its tab; the
// main window keeps the page it showed. The backup entry also takes the day's automatic backup at the
// first login of the day.
class BackupEntryPage : public FunctionPage
{
    Q_OBJECT
public:
    enum class Tab
    {
        Backup,
        Restore,
    };
    BackupEntryPage(Tab tab, QWidget* parent = nullptr);

    bool enter() override;
    void sessionStarted() override;

    BackupDialog* dialog() const { return m_dialog; }

private:
    Tab m_tab;
    BackupDialog* m_dialog;
};

// "系统初始化": its function button opens the initialisation dialog.
class InitPage : public FunctionPage
{
    Q_OBJECT
public:
    explicit InitPage(QWidget* parent = nullptr);

    bool enter() override;

    InitDialog* dialog() const { return m_dialog; }

private:
    InitDialog* m_dialog;
};
