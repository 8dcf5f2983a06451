#pragma once

#include "members/members.h"

#include <QDialog>

class NumberField;
class QLineEdit;

// The level editor: adds levels one after another, or changes the one it was opened on.
class LevelEditor : public QDialog
{
    Q_OBJECT
public:
    explicit LevelEditor(QWidget* parent = nullptr);

    void addLevels();
    // The discount shows with at most two decimals, so saving stores it that way.
    void editLevel(const members::Level& level);

    members::EditMode mode() const { return m_mode; }
    // "保存": checks and writes the level; shows the refusal or the success message.
    void save();

Q_SIGNALS:
    void saved();

private:
    void startNewLevel();

    members::EditMode m_mode = members::EditMode::Insert;
    qint64 m_levelId = 0;
    QLineEdit* m_name;
    NumberField* m_threshold;
    NumberField* m_discount;
};
