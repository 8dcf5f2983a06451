#include "members/birthdays.h"

#include "db/values.h"
#include "session/store_settings.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace birthdays {

namespace {
const QString shippedSound = u":/wav/wav0.wav"_s;
} // namespace

bool reminderEnabled(const StoreSettings& settings)
{
    return db::isYes(settings.fiftixing);
}

db::Query birthdaysOn(const QDate& day)
{
    // Birthdays are kept as yyyy-MM-dd: the month and day sit at the same place in every one.
    return {u"select * from view_vip where substr(fshengri, 6, 5) = ?"_s, {day.toString(u"MM-dd"_s)}};
}

QString dateLine(const QDate& day)
{
    return u"客户生日提醒：今天是"_s + day.toString(u"yyyy"_s) + u"年"_s + day.toString(u"MM"_s) + u"月"_s +
           day.toString(u"dd"_s) + u"日"_s;
}

QString defaultSoundPath(const QString& programDir)
{
    return QDir(programDir).filePath(u"wav/wav0.wav"_s);
}

bool installDefaultSound(const QString& programDir)
{
    const QString target = defaultSoundPath(programDir);
    if (QFile::exists(target))
        return true;
    if (!QDir(programDir).mkpath(u"wav"_s))
        return false;
    if (!QFile::copy(shippedSound, target))
        return false;
    // A copy of a resource is read-only; the shop may replace the file.
    return QFile::setPermissions(target,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString reminderSoundPath(const StoreSettings& settings, const QString& programDir)
{
    return settings.fwavpath.trimmed().isEmpty() ? defaultSoundPath(programDir) : settings.fwavpath.trimmed();
}

} // namespace birthdays
