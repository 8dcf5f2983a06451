#pragma once

#include <QDialog>

class DataGrid;
class LevelEditor;

// The list of member levels with its editor and the bulk level update.
class LevelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LevelDialog(QWidget* parent = nullptr);

    // Reads the levels again and shows the list modally.
    void showLevels();
    void reload();

    void addLevel();
    void editLevel();
    void deleteLevel();
    void updateMembers();

    DataGrid* grid() const { return m_grid; }
    LevelEditor* editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 currentLevelId() const;

    DataGrid* m_grid;
    LevelEditor* m_editor;
};
