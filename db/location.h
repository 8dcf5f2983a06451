#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Where the shop's data lives: the embedded file below the program folder (the default), or a
// PostgreSQL server named by a URL as libpq reads it (postgresql://USER@HOST:PORT/NAME).
struct Location
{
    QString file;
    QString url;
    // Which till this program is, when several share one shop's data: each keeps its own cart and
    // work lines under this number.
    int counter = 1;

    bool onServer() const { return !url.isEmpty(); }
    // What the status bar shows: the file's name, or the server's database, user and address without
    // a password.
    QString describe() const;
};

inline const QString settingsFileName = QStringLiteral("database.conf");
inline const QString unreadableSettingsText = QStringLiteral("无法读取数据库连接设置文件：%1");
inline const QString openSettingsText = QStringLiteral(
    "数据库连接设置文件%1可以被其他用户读取，请只允许其所有者读取（chmod 600）后再启动本程序！");
inline const QString badUrlText = QStringLiteral("数据库地址不正确：%1");
inline const QString badCounterText = QStringLiteral("收银台号不正确：%1（请输入1-999之间的整数）");

// The database of a run: "--database URL" among the arguments wins, then a "url=" line in the data
// folder's database.conf, then the file data/cqdata.db. The counter number likewise: "--counter N"
// wins over a "counter=" line, and is 1 without either. Returns false with the reason when the
// settings file cannot be used (unreadable, readable by others, or naming no valid address or counter).
bool locate(const QString& programDir, const QStringList& arguments, Location* location, QString* error);

} // namespace db
