#pragma once

#include <QByteArray>
#include <QString>

// A file's whole contents, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes the bytes as the file's whole contents; false when that failed.
bool writeFile(const QString& path, const QByteArray& bytes);
