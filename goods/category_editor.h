#pragma once

#include <QDialog>

class QLineEdit;

// "商品类别维护": names a new category (and stays open for the next one) or renames one.
class CategoryEditor : public QDialog
{
    Q_OBJECT
public:
    explicit CategoryEditor(QWidget* parent = nullptr);

    void addCategories();
    void editCategory(qint64 id, const QString& name);

private:
    void save();

    bool m_adding = true;
    qint64 m_id = 0;
    QLineEdit* m_name;
};
