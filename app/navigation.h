#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The map of the main window: navigation groups, their function buttons and the main menu.
namespace navigation {

// A function button: runs the permission check on its right, then opens its page.
struct Function
{
    QString objectName; // bsSkinButtonN
    QString caption;
    QString right;
    QString page; // key of the page it opens
    QString hint;
};

struct Group
{
    QString objectName; // SpeedButtonN of the navigation column
    QString caption;
    QStringList lines; // the five description lines of the overview page
    QList<Function> functions;
};

const QList<Group>& groups();
// The function with this button name, or nullptr.
const Function* function(const QString& objectName);
// The group a function button belongs to.
const Group* groupOf(const QString& functionObjectName);

// A main menu item: runs a navigation button first when nav is set, then a function button when
// function is set; or one of the window's own actions.
struct MenuItem
{
    QString caption;
    QString nav{};      // navigation button object name, or empty
    QString function{}; // function button object name, or empty
    QString action{};   // own action: "changeOperator", "password", "lock", "tray", "exit", "help", "web",
                        // "mail", "about"
    bool separatorAfter = false;
};

struct Menu
{
    QString caption;
    QList<MenuItem> items;
};

const QList<Menu>& menus();

inline const QString title = QStringLiteral("澄川云舟店面管理系统-通用版");
inline const QString trayHint = QStringLiteral("澄川云舟店面管理系统");
inline const QString slogan = QStringLiteral("澄川软件带您完美启航，实现计算机信息化管理！");
inline const QString mailSubject = QStringLiteral("澄川云舟店面管理系统");
inline const QString mailBody = QStringLiteral("澄川软件咨询服务中心：");
inline const QString exitQuestion = QStringLiteral("您确定要退出系统吗?");

} // namespace navigation
