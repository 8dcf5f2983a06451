#pragma once

#include <QString>

// Spreadsheet files are read back with Python's readers (Debian's python3-xlrd and python3-openpyxl).
// Returns a python3 that can import the module, or an empty text; the one first on PATH may be a
// private build without Debian's modules, so the system's own is tried as well.
QString pythonWithModule(const QString& module);
