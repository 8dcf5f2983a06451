#pragma once

#include "db/query.h"

#include <QByteArray>
#include <QString>

// Lists leave the program as classic Excel worksheet files: one plain stream of little-endian BIFF records
// (BOF, the field-name row, one cell per field of every record, EOF) with texts in GBK, which is what the
// spreadsheet programs on the shop's Chinese Windows machines read without asking.
namespace output {

// Row 0 holds the field names and rows are numbered in 16 bits, so a sheet carries this many records.
inline constexpr int spreadsheetMaxRecords = 65535;
// Columns are numbered in 16 bits as well.
inline constexpr int spreadsheetMaxFields = 65536;
// A text cell's record length is 16 bits and 8 of those bytes are the cell header; a longer text is cut
// to this many bytes at a character boundary.
inline constexpr int spreadsheetMaxTextBytes = 65527;

// The whole file for a table. Each cell follows its column's kind: NULL is a blank cell, whole numbers
// are integer cells, money and quantities are floating-point cells, memo columns are empty texts, and
// everything else (texts, dates as stored, "True"/"False") is a text cell. A table with more records or
// fields than a sheet can address is cut after the last addressable row and column, so the file still
// ends properly and no row number ever wraps onto row 0; *error then tells what was left out. *error is
// also set when no GBK converter is available (characters are then written as "?"). It is cleared when
// the whole table went in.
QByteArray spreadsheetBytes(const db::Table& table, QString* error = nullptr);

// Writes the file through a temporary file beside the target and only puts it in the target's place once
// it is complete, so a failed export leaves an earlier file of that name as it was. A table that does not
// fit one sheet is refused rather than written in part. Returns false with a technical reason in *error;
// the screen shows the operator its own failure message.
bool writeSpreadsheet(const QString& path, const db::Table& table, QString* error);

} // namespace output
