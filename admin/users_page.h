#pragma once

#include "widgets/function_page.h"

class DataGrid;
class QToolButton;
class RightsDialog;
class UserEditor;

// The operators' list. "用户管理" opens it to add, change and delete operators; "用户权限" opens it to
// grant rights. The same list, with the buttons of the other mode disabled.
class UsersPage : public FunctionPage
{
    Q_OBJECT
public:
    enum class Mode
    {
        Users,
        Rights,
    };
    UsersPage(Mode mode, QWidget* parent = nullptr);

    bool enter() override;
    void reload();

    void addUsers();
    void editUser();
    void deleteUser();
    void editRights();

    DataGrid* grid() const { return m_grid; }
    UserEditor* editor() const { return m_editor; }
    RightsDialog* rightsDialog() const { return m_rights; }

private:
    bool haveRow();
    void selectUser(const QString& id);

    Mode m_mode;
    DataGrid* m_grid;
    UserEditor* m_editor;
    RightsDialog* m_rights;
};
