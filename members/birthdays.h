#pragma once

#include "db/query.h"

#include <QDate>
#include <QString>

struct StoreSettings;

// The birthday reminder: after login, when the shop has it on, the members whose birthday is today are
// listed while the alert sound plays.
namespace birthdays {

// How long after login the reminder comes up.
constexpr int reminderDelayMilliseconds = 20000;

// The reminder runs only when "fiftixing" reads "True".
bool reminderEnabled(const StoreSettings& settings);

// Members born on this month and day of any year, from view_vip. A member born on 29 February is
// listed only when the day exists, in leap years.
db::Query birthdaysOn(const QDate& day);

// "客户生日提醒：今天是2026年05月09日".
QString dateLine(const QDate& day);

// The chime shipped with the program, beside it as wav/wav0.wav.
QString defaultSoundPath(const QString& programDir);
// Puts the shipped chime there when no file is there yet; an existing file (the shop's own) is kept.
// False when it could not be written.
bool installDefaultSound(const QString& programDir);
// The sound the reminder plays: the shop's chosen file, or the shipped chime when none is chosen.
QString reminderSoundPath(const StoreSettings& settings, const QString& programDir);

} // namespace birthdays
