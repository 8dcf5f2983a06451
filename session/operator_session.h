#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Who is working: set as a whole by each successful login.
struct OperatorSession
{
    QString name;                  // as typed in the login name field, blanks included; readers trim it
    QString id;                    // t_user.fid
    QMap<QString, QString> rights; // "fa1" ... "ff1" → "True" / "False"

    // The 14 rights, in the order a login reads them.
    static const QStringList& rightNames();

    // A right stops an action only when it reads "False".
    bool allows(const QString& right) const { return rights.value(right) != QLatin1String("False"); }
    QString trimmedName() const { return name.trimmed(); }

    static const OperatorSession& current();
    static void setCurrent(const OperatorSession& session);
};

// A password as it is hashed and compared, wherever one is set or checked: the blanks around it never
// count, so a password set with a trailing blank opens with or without it.
inline QString passwordText(const QString& typed)
{
    return typed.trimmed();
}
// What t_user.fpsd keeps for a password: a salted slow hash (argon2id, its salt and cost written into the
// text), so a database that several counters reach gives no password away. Throws db::Error when the
// machine lacks the memory the hash needs.
QString passwordHash(const QString& typed);
// Whether a typed password opens a stored one: a hash, or the plain text an earlier version kept (also
// one kept with blanks around it). Throws db::Error as passwordHash.
bool passwordMatches(const QString& stored, const QString& typed);
// Whether a stored password that a login has just opened is to be stored again as passwordHash(): a plain
// text, or a hash made at a lower cost than today's.
bool passwordNeedsUpgrade(const QString& stored);

// The refusal a guarded function shows when the operator lacks its right.
inline QString noPermissionText()
{
    return QStringLiteral("对不起，您没有权限执行此项操作！");
}
