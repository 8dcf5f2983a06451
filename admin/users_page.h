#pragma once

#include "admin/users.h"
#include "widgets/function_page.h"

#include <optional>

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
    // The operator of the current row, when there is one and the check lets him through; else the
    // operator has been told why not.
    std::optional<users::User> chosenUser(Outcome (*allowed)(const QString&));
    void selectUser(const QString& id);

    Mode m_mode;
    DataGrid* m_grid;
    UserEditor* m_editor;
    RightsDialog* m_rights;
};
