#include "app/program_folders.h"

#include "app/program_build.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace programfolders {

namespace {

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

} // namespace programfolders
