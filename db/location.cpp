#include "db/location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// libpq itself reads the address, so whatever it takes (a host list, a socket folder, options) works.
bool validUrl(const QString& url)
{
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &message);
    PQfreemem(message);
    if (!options)
        return false;
    PQconninfoFree(options);
    return url.startsWith(u"postgresql://"_s) || url.startsWith(u"postgres://"_s);
}

} // namespace

QString Location::describe() const
{
    if (!onServer())
        return QFileInfo(file).fileName();
    QString user, host, port, name;
    char* message = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &message)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            const QString value = QString::fromUtf8(o->val ? o->val : "");
            const QByteArray key(o->keyword);
            if (key == "user")
                user = value;
            else if (key == "host")
                host = value;
            else if (key == "port")
                port = value;
            else if (key == "dbname")
                name = value;
        }
        PQconninfoFree(options);
    }
    PQfreemem(message);
    QString text = u"PostgreSQL "_s + name;
    if (!user.isEmpty() || !host.isEmpty())
        text += u"（"_s + (user.isEmpty() ? QString() : user + u"@"_s) + host +
                (port.isEmpty() ? QString() : u":"_s + port) + u"）"_s;
    return text;
}

bool locate(const QString& programDir, const QStringList& arguments, Location* location, QString* error)
{
    const QDir data(QDir(programDir).filePath(u"data"_s));
    *location = Location{data.filePath(u"cqdata.db"_s), {}};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString url;
        if (arguments.at(i) == u"--database"_s && i + 1 < arguments.size())
            url = arguments.at(i + 1);
        else if (arguments.at(i).startsWith(u"--database="_s))
            url = arguments.at(i).mid(11);
        else
            continue;
        if (!validUrl(url)) {
            *error = badUrlText.arg(url);
            return false;
        }
        location->url = url;
        return true;
    }
    const QString path = data.filePath(settingsFileName);
    QFile settings(path);
    if (!settings.exists())
        return true;
    // The address may carry a password, so nobody but the owner may read the file.
    if (settings.permissions() & (QFile::ReadGroup | QFile::ReadOther)) {
        *error = openSettingsText.arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!settings.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = unreadableSettingsText.arg(QDir::toNativeSeparators(path));
        return false;
    }
    while (!settings.atEnd()) {
        const QString line = QString::fromUtf8(settings.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != u"url"_s)
            continue;
        const QString url = line.mid(equals + 1).trimmed();
        if (!validUrl(url)) {
            *error = badUrlText.arg(url);
            return false;
        }
        location->url = url;
    }
    return true;
}

} // namespace db
