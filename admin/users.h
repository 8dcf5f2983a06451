#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QMap>
#include <QString>

#include <optional>

// The operators of t_user: numbers, names, passwords, remarks and their 14 rights. The administrator
// "000" is kept as the system made him: he can be neither changed, deleted nor given rights here.
namespace users {

inline const QString adminId = QStringLiteral("000");

inline const QString noRecordsText = QStringLiteral("没有显示的记录！");
inline const QString adminNoChangeText = QStringLiteral("管理员用户是系统默认用户，不能修改！");
inline const QString adminNoDeleteText = QStringLiteral("管理员用户是系统默认用户，不能删除！");
inline const QString adminNoRightsText = QStringLiteral("管理员用户是系统默认用户，不用授权！");
inline const QString enterNumberText = QStringLiteral("请输入用户编号！");
inline const QString enterNameText = QStringLiteral("请输入用户姓名！");
inline const QString enterPasswordText = QStringLiteral("请输入密码！(建议输入您的常用密码，以便牢记)");
inline const QString enterConfirmText = QStringLiteral("请再一次输入确认密码！");
inline const QString mismatchText = QStringLiteral("您前后两次输入的密码不一致，请重新输入！");
inline const QString numberExistsText = QStringLiteral("您输入的用户编号系统中已经存在，请重新输入！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");
inline const QString grantedText = QStringLiteral("恭喜您，授权成功！");
inline const QString deleteQuestion = QStringLiteral("您确定要删除该条记录吗?");

// The users list, by number.
db::Query list();

struct User
{
    QString id;
    QString name;
    QString memo;
    QMap<QString, bool> rights; // "fa1" ... "ff1"
};

// The operator with this number, or nothing. Throws db::Error.
std::optional<User> find(const QString& id);

enum class Mode
{
    Insert,
    Edit,
};

// What the edit dialog holds when "保存" is pressed, as typed.
struct Input
{
    QString id;
    QString name;
    QString password;
    QString confirm;
    QString memo;
    // Changing an operator whose password fields were left as they opened: his password stays as it is.
    bool keepPassword = false;
};

// The checks of "保存" in their order, then the write: a new operator (without any right) or the
// changed one (originalId), the password hashed. The number and the name are kept trimmed, because the login
// looks the name up trimmed and the number check compares the trimmed number. Throws db::Error.
Outcome save(const Input& input, Mode mode, const QString& originalId = {});

// Refusals for the administrator's row, each with its own message.
Outcome mayChange(const QString& id);
Outcome mayDelete(const QString& id);
Outcome mayGrant(const QString& id);

// Deletes the operator. Throws db::Error.
Outcome remove(const QString& id);

// Writes the 14 rights of the operator. Throws db::Error.
Outcome grant(const QString& id, const QMap<QString, bool>& rights);

} // namespace users
