#include "app/program_folders.h"

#include "app/program_build.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace programfolders {

namespace {

const QString helpName = u"help.html"_s;

QString sharedFolder(const QString& executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QLatin1StringView(program::sharedFromExecutable)));
}

} // namespace

QString shopFolder(const QString& executableFolder)
{
    // An installed executable is known by the files installed with it, not by its folder's permissions:
    // root may write to /usr/bin, and the shop's data does not belong there.
    const bool installed = QFileInfo(sharedFolder(executableFolder)).isDir();
    if (!installed && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"cqstore"_s);
}

QString helpFile(const QString& executableFolder)
{
    const QString beside = QDir(executableFolder).filePath(helpName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(sharedFolder(executableFolder)).filePath(helpName);
}

} // namespace programfolders
