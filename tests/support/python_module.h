#pragma once

#include <QJsonArray>
#include <QString>

// Spreadsheet files are read back with Python's readers (Debian's python3-xlrd and python3-openpyxl).
// Returns a python3 that can import the module, or an empty text; the one first on PATH may be a
// private build without Debian's modules, so the system's own is tried as well.
QString pythonWithModule(const QString& module);

// The first sheet of an .xls file as xlrd reads it (GBK texts): rows of [type, value] cells, the type 0
// empty, 1 text, 2 number, 6 blank. Empty when xlrd cannot read the file.
QJsonArray readSpreadsheet(const QString& python, const QString& path);
