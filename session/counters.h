#pragma once

#include "db/outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Which counters are logged in to the shop's data now. Each program keeps a row under its counter number
// while an operator is logged in and renews its time every minute; a row not renewed for three minutes
// belongs to a program that ended without saying so and no longer counts.
namespace counters {

inline const QString othersLoggedInText =
    QStringLiteral("以下收银台正在使用本系统：%1。请先在这些收银台退出本系统，然后再试！");
inline const QString counterText = QStringLiteral("收银台%1（%2）");
inline constexpr int beatSeconds = 60;
inline constexpr int staleSeconds = 180;

// The operator logged in at this counter; the row is renewed by beat() and removed by logOut().
void logIn(const QString& worker, const QDateTime& now = QDateTime::currentDateTimeUtc());
void beat(const QDateTime& now = QDateTime::currentDateTimeUtc());
void logOut();

// The other counters logged in now, as "收银台2（张三）".
QStringList othersLoggedIn(const QDateTime& now = QDateTime::currentDateTimeUtc());
// Refuses, naming them, while other counters are logged in: restoring or initialising the data would
// pull it from under them.
Outcome refuseWhileOthersLoggedIn(const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace counters
