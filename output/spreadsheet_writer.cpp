#include "output/spreadsheet_writer.h"

#include "db/text_format.h"

#include "db/values.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace output {

namespace {

enum RecordType : quint16
{
    Bof = 0x0809,
    Eof = 0x000A,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    Rk = 0x027E,
};

constexpr quint16 worksheet = 0x0010;
constexpr quint16 blankFormat = 23;
// An integer cell keeps a signed 30-bit whole number; anything from 2^29 up in size goes as a double.
constexpr qint64 rkLimit = qint64(1) << 29;

template <typename T> std::array<char, sizeof(T)> littleEndian(T value)
{
    std::array<char, sizeof(T)> bytes;
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Every record is its type, the length of what follows, then the 16-bit fields and any raw bytes. The
// head goes out in one piece: a sheet of sales is close to a million cells.
void appendRecord(QByteArray& out, quint16 type, std::initializer_list<quint16> fields,
                  QByteArrayView tail = {})
{
    std::array<quint16, 6> head{type, static_cast<quint16>(2 * fields.size() + tail.size())};
    Q_ASSERT(fields.size() + 2 <= head.size());
    std::copy(fields.begin(), fields.end(), head.begin() + 2);
    std::array<char, 2 * head.size()> bytes;
    qToLittleEndian<quint16>(head.data(), fields.size() + 2, bytes.data());
    out.append(bytes.data(), 2 * (fields.size() + 2));
    out.append(tail);
}

struct CellPosition
{
    quint16 row;
    quint16 column;
};

void appendBlank(QByteArray& out, CellPosition at)
{
    appendRecord(out, Blank, {at.row, at.column, blankFormat});
}

void appendNumber(QByteArray& out, CellPosition at, double value)
{
    const auto bytes = littleEndian(std::bit_cast<quint64>(value));
    appendRecord(out, Number, {at.row, at.column, 0}, QByteArrayView(bytes.data(), bytes.size()));
}

void appendInteger(QByteArray& out, CellPosition at, qint64 value)
{
    if (value >= rkLimit || value <= -rkLimit) {
        appendNumber(out, at, static_cast<double>(value));
        return;
    }
    // The value sits in the upper 30 bits; bit 1 marks it as a whole number, bit 0 clear means not
    // divided by 100.
    const auto bytes = littleEndian(static_cast<quint32>(value * 4 + 2));
    appendRecord(out, Rk, {at.row, at.column, 0}, QByteArrayView(bytes.data(), bytes.size()));
}

// text is already in GBK and no longer than a cell can hold.
void appendLabel(QByteArray& out, CellPosition at, const QByteArray& text)
{
    appendRecord(out, Label, {at.row, at.column, 0, static_cast<quint16>(text.size())}, text);
}

// Texts in the shop's Windows code page, cut to what one cell holds.
class GbkText
{
public:
    bool available() const { return text::gbkAvailable(); }

    // The bytes of text, cut at a character boundary when they do not fit one cell.
    QByteArray cellBytes(QStringView words)
    {
        QByteArray bytes = text::gbk(words);
        if (bytes.size() <= spreadsheetMaxTextBytes)
            return bytes;
        // Only an oversized memo ends up here, so going one character at a time costs nothing that
        // matters, and it is the only way to be sure no double-byte character loses its second half.
        QByteArray kept;
        for (qsizetype i = 0; i < words.size();) {
            const bool pair =
                words[i].isHighSurrogate() && i + 1 < words.size() && words[i + 1].isLowSurrogate();
            const qsizetype length = pair ? 2 : 1;
            const QByteArray character = text::gbk(words.mid(i, length));
            if (kept.size() + character.size() > spreadsheetMaxTextBytes)
                break;
            kept += character;
            i += length;
        }
        return kept;
    }
};

std::optional<qint64> wholeNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

void appendCell(QByteArray& out, CellPosition at, db::FieldKind kind, const QVariant& value, GbkText& gbk)
{
    if (value.isNull()) {
        appendBlank(out, at);
        return;
    }
    switch (kind) {
    case db::FieldKind::Integer:
        if (const auto whole = wholeNumber(value)) {
            appendInteger(out, at, *whole);
            return;
        }
        // SQLite lets an integer column hold 2.5; it goes out as the number it is.
        [[fallthrough]];
    case db::FieldKind::Floating: {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (isNumber) {
            appendNumber(out, at, number);
            return;
        }
        // A word in a number column is kept as the word rather than turned into 0.
        break;
    }
    case db::FieldKind::LongText:
        appendLabel(out, at, {});
        return;
    case db::FieldKind::YesNo:
        appendLabel(out, at, gbk.cellBytes(db::yesNoText(value)));
        return;
    case db::FieldKind::Text:
        break;
    }
    appendLabel(out, at, gbk.cellBytes(value.toString()));
}

} // namespace

QByteArray spreadsheetBytes(const db::Table& table, QString* error)
{
    GbkText gbk;
    QStringList problems;
    if (!gbk.available())
        problems << u"no GBK text converter is available; Chinese characters were written as \"?\""_s;
    const qsizetype fieldCount = std::min<qsizetype>(table.fields.size(), spreadsheetMaxFields);
    const qsizetype recordCount = std::min<qsizetype>(table.rowCount(), spreadsheetMaxRecords);
    if (table.fields.size() > spreadsheetMaxFields)
        problems << u"the list has %1 fields and a sheet holds %2"_s.arg(table.fields.size())
                        .arg(spreadsheetMaxFields);
    if (table.rowCount() > spreadsheetMaxRecords)
        problems << u"the list has %1 records and a sheet holds %2"_s.arg(table.rowCount())
                        .arg(spreadsheetMaxRecords);

    QByteArray out;
    out.reserve(16 + fieldCount * 24 + recordCount * fieldCount * 18);
    appendRecord(out, Bof, {0, worksheet, 0, 0});
    for (qsizetype c = 0; c < fieldCount; ++c)
        appendLabel(out, {0, static_cast<quint16>(c)}, gbk.cellBytes(table.fields.at(c)));
    for (qsizetype r = 0; r < recordCount; ++r) {
        const QVariantList& row = table.rows.at(r);
        const auto sheetRow = static_cast<quint16>(r + 1);
        for (qsizetype c = 0; c < fieldCount; ++c)
            appendCell(out, {sheetRow, static_cast<quint16>(c)}, table.kinds.value(c, db::FieldKind::Text),
                       row.value(c), gbk);
    }
    appendRecord(out, Eof, {});

    if (error)
        *error = problems.join(u"; "_s);
    return out;
}

bool writeSpreadsheet(const QString& path, const db::Table& table, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QString problem;
    const QByteArray bytes = spreadsheetBytes(table, &problem);
    if (!problem.isEmpty())
        return fail(problem);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(u"cannot create %1: %2"_s.arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = u"cannot write %1: %2"_s.arg(path, file.errorString());
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(u"cannot finish %1: %2"_s.arg(path, file.errorString()));
    if (error)
        error->clear();
    return true;
}

} // namespace output
