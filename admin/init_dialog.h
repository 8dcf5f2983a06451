#pragma once

#include <QDialog>
#include <QList>

class BackupDialog;
class QCheckBox;

// "系统初始化": empties the chosen groups of the shop's data, with a way to back up first.
class InitDialog : public QDialog
{
    Q_OBJECT
public:
    InitDialog(BackupDialog* backup, QWidget* parent = nullptr);

    // Clears every box and shows the dialog modally.
    void openClean();
    void initialise();
    void backUpFirst();

private:
    BackupDialog* m_backup;
    QList<QCheckBox*> m_groups;
};
