#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The shop's settings row (t_com, fid 1) as the settings page edits it: every column as text, yes/no
// columns as "True"/"False". Saving writes the whole row; the running program keeps the settings it
// read at start-up, so a save counts from the next start.
namespace settings {

inline const QString savedText =
    QStringLiteral("恭喜您，修改系统设置成功，请重新登陆软件后生效，现在系统将关闭！");

using Row = QMap<QString, QString>;

// The columns the page edits; the yes/no ones among them; the money one.
const QStringList& columns();
const QStringList& yesNoColumns();
inline const QString spendingPerPoint = QStringLiteral("fviprmb");

// Reads the row; a missing row reads as empty texts. Throws db::Error.
Row load();

// Writes every column of the row (the row is made when it is missing), in one transaction. Yes/no
// columns take "True" as 1 and anything else as 0; fviprmb is stored as a number. Throws db::Error.
void save(const Row& row);

} // namespace settings
