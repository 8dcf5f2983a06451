#pragma once

#include <QString>

// Where a copy of the program keeps the shop's files (data/cqdata.db, wav/, loginname.txt).
namespace programfolders {

// The shop's folder for the executable in executableFolder. A portable copy, and the build folder, keep
// the shop beside the executable as long as that folder is writable. An installed copy, or one in a
// folder the user may not write, keeps it in the user's data folder: $XDG_DATA_HOME/cqstore, by default
// ~/.local/share/cqstore.
QString shopFolder(const QString& executableFolder);

} // namespace programfolders
