#pragma once

// The pieces the schema is made of, shared by the file's schema code and the server's.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace db::schemaparts {

struct DefaultRow
{
    QString table;
    QList<std::pair<QString, QVariant>> values;
};

// In SQLite's words; the server's schema code says them its own way.
QStringList tableStatements();
QStringList indexStatements();
QStringList viewStatements();
// A work table of the sale and return pages, and one of the gift and delivery dialogs.
QString saleWorkTable(const QString& table);
QString itemWorkTable(const QString& table);
// Keyed rows, inserted only where missing.
QList<DefaultRow> defaultRows();
const QStringList& recordTableNames();
// The columns of each record table this version reads.
const QHash<QString, QStringList>& recordColumns();

} // namespace db::schemaparts
