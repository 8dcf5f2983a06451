#pragma once

#include <QDialog>
#include <QMap>

class QCheckBox;
class QLabel;

// "用户权限设置": the 14 rights of one operator, each a box.
class RightsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RightsDialog(QWidget* parent = nullptr);

    // Shows the operator's rights modally; true when they were saved.
    bool editRights(const QString& id, const QString& name, const QMap<QString, bool>& rights);
    void save();

private:
    QLabel* m_user;
    QMap<QString, QCheckBox*> m_boxes;
    QString m_id;
};
