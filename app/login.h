#pragma once

#include "db/outcome.h"
#include "session/operator_session.h"

#include <QString>
#include <QStringList>

namespace login {

inline const QString emptyNameText = QStringLiteral("请选择或者输入正确的用户名！");
inline const QString wrongPasswordText = QStringLiteral("密码输入错误，请重新输入！");
inline const QString unlockRefusedText = QStringLiteral("输入密码不正确，无法解除锁定！");
inline const QString oldPasswordWrongText = QStringLiteral("原密码输入不正确！");
inline const QString confirmMismatchText = QStringLiteral("新密码两次输入不一致！");
inline const QString passwordChangedText = QStringLiteral("密码更改成功，下次登陆有效！");

// Checks a name and password typed at the login window. Both are compared without their surrounding
// blanks (the password through passwordMatches); the name ignores the case of Latin letters, the
// password does not. On success *session holds the operator, with the name exactly as typed, and a
// password still kept as plain text (or hashed at a lower cost) is stored as today's hash.
Outcome check(const QString& typedName, const QString& typedPassword, OperatorSession* session);

// Whether the password unlocks the screen locked by this operator.
bool unlocks(const QString& operatorName, const QString& typedPassword);

// Changes the operator's own password: the old one must match, the new one and its confirmation must
// agree; all three count without the blanks around them, as at the login. The new one is stored hashed.
Outcome changePassword(const QString& operatorId, const QString& oldPassword, const QString& newPassword,
                       const QString& confirmation);

// Operator names in operator-number order, for the login list.
QStringList operatorNames();

// The initial administrator password while the administrator still has it, else an empty text.
QString pendingInitialPassword();

inline const QString unreadableFileText = QStringLiteral("无法读取文件：%1");
inline const QString unwritableFileText = QStringLiteral("无法写入文件：%1");

// The name of the operator who last logged in, kept in a one-line file beside the program. A missing
// file is created empty; *readable turns false when the file is there but cannot be read.
QString readLastOperator(const QString& filePath, bool* readable);
// Whether the whole name reached the file.
bool writeLastOperator(const QString& filePath, const QString& name);

} // namespace login
