/*
 * Checks the bytes that output::spreadsheetBytes builds for a db::Table, and the file that
 * output::writeSpreadsheet leaves on disk. The byte tests compare whole streams with expected hex,
 * or split the stream into records with recordsOf and check each record's type, row and column
 * words. The file tests check that an export replaces an existing file with no leftover entries,
 * and that a failed export keeps the old file, including when the disk fills part-way. The last
 * test reads a real export back with Python's xlrd module. It skips when no such Python is found.
 */
#include "output/spreadsheet_writer.h"

#include "db/query.h"
#include "db/transaction.h"
#include "support/file_bytes.h"
#include "support/python_module.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using db::FieldKind;

// Lets QTest data columns and QFETCH carry these types.
Q_DECLARE_METATYPE(db::Table)
Q_DECLARE_METATYPE(db::FieldKind)

namespace {

// Expected bytes are written as spaced hex, one record per line.
QByteArray hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces between bytes
    // are dropped and records can be split across string literals.
    return QByteArray::fromHex(QByteArray(text));
}

// Every expected stream starts with this record and ends with eofRecord, so the per-cell tests
// only spell out the records between them.
const char* const bofRecord = "09 08 08 00  00 00 10 00 00 00 00 00";
const char* const eofRecord = "0a 00 00 00";
// The field-name row of a one-column table whose field is "f".
const char* const fieldF = "04 02 09 00  00 00 00 00 00 00 01 00 66";

// One record of the stream: its type word and the payload that follows the 4-byte header.
struct Record
{
    quint16 type = 0;
    QByteArray data;

    // Reads the 16-bit little-endian word at word index `index`. For example, bytes 0a 00 give 10,
    // and bytes ff ff give 65535. The caller must make sure 2 * index + 1 lies inside data.
    quint16 word(int index) const
    {
        return static_cast<quint16>(static_cast<quint8>(data.at(2 * index)) |
                                    static_cast<quint8>(data.at(2 * index + 1)) << 8);
    }
};

// Splits a stream into its records; *whole is false when the last record runs past the end.
QList<Record> recordsOf(const QByteArray& stream, bool* whole)
{
    QList<Record> records;
    qsizetype at = 0;
    *whole = true;
    // Each pass reads a 4-byte header, whose word 0 is the type and word 1 the payload length,
    // then takes that many bytes. A stream that ends exactly on a record boundary leaves *whole
    // true.
    while (at < stream.size()) {
        // Fewer than 4 bytes left cannot hold a header, so the tail counts as a broken record
        // rather than being skipped.
        if (stream.size() - at < 4) {
            *whole = false;
            break;
        }
        // The header is wrapped in a Record only to reuse word() for reading its two words.
        const Record header{0, stream.mid(at, 4)};
        const quint16 length = header.word(1);
        // A length that claims more bytes than remain marks the stream as cut short. Nothing past
        // that point is returned.
        if (stream.size() - at - 4 < length) {
            *whole = false;
            break;
        }
        records << Record{header.word(0), stream.mid(at + 4, length)};
        at += 4 + length;
    }
    return records;
}

// Builds a table of `fields` integer columns named f0, f1 and so on, with `records` rows in which
// every cell is 7. The sheet-limit and disk tests use it only for its size.
db::Table integerTable(int records, int fields)
{
    db::Table table;
    for (int c = 0; c < fields; ++c) {
        table.fields << u"f%1"_s.arg(c);
        table.kinds << FieldKind::Integer;
    }
    // Each row is a copy of one list of `fields` values.
    table.rows = QList<QVariantList>(records, QVariantList(fields, QVariant(qint64(7))));
    return table;
}

} // namespace

// Each data-driven slot is paired with its _data slot by the QTest naming rule.
class TestSpreadsheetWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeStream_data();
    void wholeStream();
    void cell_data();
    void cell();
    void longTextIsCutAtCharacterBoundary_data();
    void longTextIsCutAtCharacterBoundary();
    void sheetLimits_data();
    void sheetLimits();
    void exportReplacesExistingFile();
    void failedExportKeepsOldFile_data();
    void failedExportKeepsOldFile();
    void diskFullHalfWayKeepsOldFile();
    void spreadsheetReaderReadsEveryValue();
};

void TestSpreadsheetWriter::wholeStream_data()
{
    QTest::addColumn<db::Table>("table");
    QTest::addColumn<QByteArray>("expected");

    const QStringList fields{u"fid"_s, u"fname"_s, u"fprice"_s};
    const QList<FieldKind> kinds{FieldKind::Integer, FieldKind::Text, FieldKind::Floating};
    const QByteArray nameRow = hex("04 02 0b 00  00 00 00 00 00 00 03 00 66 69 64"
                                   "04 02 0d 00  00 00 01 00 00 00 05 00 66 6e 61 6d 65"
                                   "04 02 0e 00  00 00 02 00 00 00 06 00 66 70 72 69 63 65");

    // Covers one cell of each kind, plus a NULL floating value, across two records. The rows
    // follow the name row in record order.
    QTest::newRow("two records of three fields")
        << db::Table{fields, kinds, {{qint64(1), u"ab"_s, 2.5}, {qint64(2), u"c"_s, QVariant()}}}
        << hex(bofRecord) + nameRow +
               hex("7e 02 0a 00  01 00 00 00 00 00 06 00 00 00"
                   "04 02 0a 00  01 00 01 00 00 00 02 00 61 62"
                   "03 02 0e 00  01 00 02 00 00 00 00 00 00 00 00 00 04 40"
                   "7e 02 0a 00  02 00 00 00 00 00 0a 00 00 00"
                   "04 02 09 00  02 00 01 00 00 00 01 00 63"
                   "01 02 06 00  02 00 02 00 17 00") +
               hex(eofRecord);
    // With no rows the stream still holds the start record, one name record per field and the end
    // record.
    QTest::newRow("empty list keeps the field-name row")
        << db::Table{fields, kinds, {}} << hex(bofRecord) + nameRow + hex(eofRecord);
    // A row with fewer values than fields still produces one record per field, so every row covers
    // all columns.
    QTest::newRow("short row fills the missing cells blank")
        << db::Table{fields, kinds, {{qint64(3)}}}
        << hex(bofRecord) + nameRow +
               hex("7e 02 0a 00  01 00 00 00 00 00 0e 00 00 00"
                   "01 02 06 00  01 00 01 00 17 00"
                   "01 02 06 00  01 00 02 00 17 00") +
               hex(eofRecord);
}

void TestSpreadsheetWriter::wholeStream()
{
    QFETCH(db::Table, table);
    QFETCH(QByteArray, expected);

    // Seeded with text so the test can tell that spreadsheetBytes clears the error on success
    // instead of leaving it untouched.
    QString error = u"stale"_s;
    // The comparison is made on spaced hex text, so a failure prints readable bytes on both sides.
    QCOMPARE(output::spreadsheetBytes(table, &error).toHex(' '), expected.toHex(' '));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSpreadsheetWriter::cell_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("expected");

    // The one expected blank-cell record. All NULL cases must produce it whatever the field kind.
    const auto blank = hex("01 02 06 00  01 00 00 00 17 00");
    QTest::newRow("NULL amount is blank, not 0") << FieldKind::Floating << QVariant() << blank;
    QTest::newRow("NULL integer") << FieldKind::Integer << QVariant() << blank;
    // A null QString variant, as a database driver hands back for NULL text, must be blank too,
    // not an empty text.
    QTest::newRow("NULL text read from the database")
        << FieldKind::Text << QVariant(QMetaType::fromType<QString>()) << blank;

    QTest::newRow("integer 5") << FieldKind::Integer << QVariant(qint64(5))
                               << hex("7e 02 0a 00  01 00 00 00 00 00 16 00 00 00");
    QTest::newRow("integer -3") << FieldKind::Integer << QVariant(-3)
                                << hex("7e 02 0a 00  01 00 00 00 00 00 f6 ff ff ff");
    // Per the row names below, integer cells hold values up to 2^29 - 1 in magnitude. Values past
    // that range are written as floating-point number records instead.
    QTest::newRow("largest integer cell") << FieldKind::Integer << QVariant(qint64(536870911))
                                          << hex("7e 02 0a 00  01 00 00 00 00 00 fe ff ff 7f");
    QTest::newRow("smallest integer cell") << FieldKind::Integer << QVariant(qint64(-536870911))
                                           << hex("7e 02 0a 00  01 00 00 00 00 00 06 00 00 80");
    // The first value outside the integer-cell range on each side switches the record type.
    QTest::newRow("2^29 is a number") << FieldKind::Integer << QVariant(qint64(536870912))
                                      << hex("03 02 0e 00  01 00 00 00 00 00 00 00 00 00 00 00 c0 41");
    QTest::newRow("-2^29 is a number") << FieldKind::Integer << QVariant(qint64(-536870912))
                                       << hex("03 02 0e 00  01 00 00 00 00 00 00 00 00 00 00 00 c0 c1");
    // The field kind does not force the record: a fractional value in an integer column is written
    // as a number.
    QTest::newRow("integer column holding 2.5")
        << FieldKind::Integer << QVariant(2.5)
        << hex("03 02 0e 00  01 00 00 00 00 00 00 00 00 00 00 00 04 40");

    QTest::newRow("money 12.5") << FieldKind::Floating << QVariant(12.5)
                                << hex("03 02 0e 00  01 00 00 00 00 00 00 00 00 00 00 00 29 40");
    // An integer value in a floating column is written as a floating-point number, like the 12.5
    // case above.
    QTest::newRow("whole number in a money column")
        << FieldKind::Floating << QVariant(qint64(3))
        << hex("03 02 0e 00  01 00 00 00 00 00 00 00 00 00 00 00 08 40");
    // A non-numeric value in a numeric column is written as text rather than dropped or zeroed.
    QTest::newRow("word in a money column stays a word")
        << FieldKind::Floating << QVariant(u"abc"_s) << hex("04 02 0b 00  01 00 00 00 00 00 03 00 61 62 63");

    // Long-text fields are always exported as an empty text cell, whatever they hold.
    QTest::newRow("memo is an empty text")
        << FieldKind::LongText << QVariant(u"很长的备注"_s) << hex("04 02 08 00  01 00 00 00 00 00 00 00");
    QTest::newRow("yes") << FieldKind::YesNo << QVariant(u"True"_s)
                         << hex("04 02 0c 00  01 00 00 00 00 00 04 00 54 72 75 65");
    QTest::newRow("Chinese text in GBK")
        << FieldKind::Text << QVariant(u"会员"_s) << hex("04 02 0c 00  01 00 00 00 00 00 04 00 bb e1 d4 b1");
    QTest::newRow("ASCII then Chinese")
        << FieldKind::Text << QVariant(u"A会"_s) << hex("04 02 0b 00  01 00 00 00 00 00 03 00 41 bb e1");
    QTest::newRow("date as stored")
        << FieldKind::Text << QVariant(u"2010-08-03"_s)
        << hex("04 02 12 00  01 00 00 00 00 00 0a 00 32 30 31 30 2d 30 38 2d 30 33");
    // An empty string is not NULL: it gives a text record of length 0, not the blank record.
    QTest::newRow("empty text is a text, not blank")
        << FieldKind::Text << QVariant(u""_s) << hex("04 02 08 00  01 00 00 00 00 00 00 00");
}

void TestSpreadsheetWriter::cell()
{
    QFETCH(FieldKind, kind);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, expected);

    // The single field is named "f" so that the name row matches fieldF.
    const db::Table table{{u"f"_s}, {kind}, {{value}}};
    const QByteArray stream = output::spreadsheetBytes(table);
    QCOMPARE(stream.toHex(' '), (hex(bofRecord) + hex(fieldF) + expected + hex(eofRecord)).toHex(' '));
}

void TestSpreadsheetWriter::longTextIsCutAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // The GBK bytes of 会, the character repeated in the first two rows.
    const QByteArray hui = hex("bb e1");
    // 32763 two-byte characters make 65526 bytes. Adding one more character would pass the
    // 65527-byte limit, so the cut falls one byte short rather than splitting a character.
    QTest::newRow("double-byte text cut one byte short of the limit")
        << u"会"_s.repeated(40000) << hui.repeated(32763);
    // A leading single-byte "a" shifts the total to exactly 65527 bytes, so the same number of
    // double-byte characters now fills the limit.
    QTest::newRow("double-byte text ending exactly at the limit")
        << u"a"_s + u"会"_s.repeated(40000) << "a" + hui.repeated(32763);
    // 65527 bytes of text plus the 8 payload bytes before it make 65535, the largest value the
    // record's 16-bit length word can hold.
    QTest::newRow("single-byte text cut at the limit") << u"a"_s.repeated(70000) << QByteArray(65527, 'a');
    QTest::newRow("text of exactly the limit is whole") << u"a"_s.repeated(65527) << QByteArray(65527, 'a');
}

void TestSpreadsheetWriter::longTextIsCutAtCharacterBoundary()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    // Starts false so that the QVERIFY below proves recordsOf really set it.
    bool whole = false;
    const QList<Record> records =
        recordsOf(output::spreadsheetBytes(db::Table{{u"fmemo"_s}, {FieldKind::Text}, {{text}}}), &whole);
    QVERIFY(whole);
    QCOMPARE(records.size(), 4);
    // Records 0 to 3 are the start record, the single name record, the cell and the end record.
    const Record& cell = records.at(2);
    QCOMPARE(cell.type, quint16(0x0204));
    // Word 3 of the cell payload holds the byte length of the text, which must match the cut text.
    QCOMPARE(cell.word(3), quint16(expected.size()));
    // The text itself starts after the first 8 payload bytes.
    QVERIFY(cell.data.mid(8) == expected);
    QCOMPARE(records.at(3).type, quint16(0x000a));
}

void TestSpreadsheetWriter::sheetLimits_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("fits");

    // 65535 records plus the name row give 65536 rows, numbered 0 to 65535 in a 16-bit word.
    QTest::newRow("last addressable row") << 65535 << 1 << true;
    QTest::newRow("one record too many") << 65536 << 1 << false;
    // Columns are also numbered in a 16-bit word, so 65536 fields is the most that fit.
    QTest::newRow("last addressable column") << 1 << 65536 << true;
    QTest::newRow("one field too many") << 1 << 65537 << false;
}

void TestSpreadsheetWriter::sheetLimits()
{
    QFETCH(int, records);
    QFETCH(int, fields);
    QFETCH(bool, fits);

    QString error;
    bool whole = false;
    const QList<Record> stream =
        recordsOf(output::spreadsheetBytes(integerTable(records, fields), &error), &whole);
    QVERIFY(whole);
    QCOMPARE(error.isEmpty(), fits);
    QCOMPARE(stream.first().type, quint16(0x0809));
    QCOMPARE(stream.last().type, quint16(0x000a));

    // Cells must run row by row in order: a row number that wrapped would jump back.
    const int keptRecords = std::min(records, 65535);
    // When the table does not fit, the stream must still be whole: extra records or fields are
    // dropped, an error is reported, and the end record still closes the stream.
    const int keptFields = std::min(fields, 65536);
    // The start and end records plus one record per kept field for the name row and for each kept
    // record.
    QCOMPARE(stream.size(), 2 + keptFields * (1 + keptRecords));
    for (qsizetype i = 1; i + 1 < stream.size(); ++i) {
        // Position 0 is the first name cell. For example, with 65536 fields and 1 record, position
        // 65536 must be row 1, column 0.
        const auto position = static_cast<int>(i - 1);
        const Record& cell = stream.at(i);
        // word(0) is the row and word(1) the column of each cell record.
        if (cell.word(0) != position / keptFields || cell.word(1) != position % keptFields)
            QFAIL(qPrintable(
                u"cell %1 is at row %2, column %3"_s.arg(position).arg(cell.word(0)).arg(cell.word(1))));
    }
}

void TestSpreadsheetWriter::exportReplacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A non-ASCII file name checks that the path survives the write and the rename in place.
    const QString path = dir.filePath(u"会员档案明细表"_s);
    // Longer than the new file, so leftovers of the old one would show.
    QVERIFY(writeFile(path, QByteArray(100000, 'x')));
    const db::Table table{
        {u"fcardnum"_s, u"fname"_s}, {FieldKind::Text, FieldKind::Text}, {{u"0001"_s, u"张三"_s}}};

    QString error;
    QVERIFY2(output::writeSpreadsheet(path, table, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    // The file must hold exactly the new stream, with none of the 100000 old bytes after it.
    QCOMPARE(fileBytes(path).toHex(' '), output::spreadsheetBytes(table).toHex(' '));
    // Listing hidden entries too shows that no temporary or backup file is left beside the export.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"会员档案明细表"_s});
}

void TestSpreadsheetWriter::failedExportKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("records");

    // The first two rows fail at the target path itself: the folder does not exist, or a plain
    // file stands where the folder should be.
    QTest::newRow("folder missing") << u"missing/old.xls"_s << 1;
    QTest::newRow("parent is a file") << u"plain.txt/old.xls"_s << 1;
    // Fails on content rather than on the path: one record more than the sheet holds, as in
    // sheetLimits.
    QTest::newRow("list too long for one sheet") << u"old.xls"_s << 65536;
}

void TestSpreadsheetWriter::failedExportKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(int, records);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldBytes = "the export of yesterday";
    QVERIFY(writeFile(dir.filePath(u"old.xls"_s), oldBytes));
    QVERIFY(writeFile(dir.filePath(u"plain.txt"_s), "a plain file"));

    QString error;
    // Two fields per record so the oversized case builds a large table. The other rows need only
    // one record.
    QVERIFY(!output::writeSpreadsheet(dir.filePath(target), integerTable(records, 2), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(dir.filePath(u"old.xls"_s)), oldBytes);
    // The folder must hold only the two files made above, unchanged, so a failed export leaves no
    // partial file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{u"old.xls"_s, u"plain.txt"_s}));
}

// A disk that fills up in the middle of the file: the process may write only a few kilobytes, which
// stops even a root user, so the export fails half-way over an existing file.
void TestSpreadsheetWriter::diskFullHalfWayKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"old.xls"_s);
    const QByteArray oldBytes = "the export of yesterday";
    QVERIFY(writeFile(path, oldBytes));

    // The current limit is saved so it can be restored before any check that could end the test
    // early.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 8000 cells, each with at least a 4-byte record header, need far more than 4096 bytes, so the
    // write is cut off part-way.
    small.rlim_cur = 4096;
    // Crossing RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it makes
    // the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = output::writeSpreadsheet(path, integerTable(2000, 4), &error);
    // The limit and handler are restored before the QVERIFY calls, because a failing QVERIFY
    // returns from the test and would leave them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), oldBytes);
}

void TestSpreadsheetWriter::spreadsheetReaderReadsEveryValue()
{
    // Returns the path of a Python that can import xlrd, or an empty string when none is found.
    const QString python = pythonWithModule(u"xlrd"_s);
    if (python.isEmpty())
        QSKIP("no python3 with the xlrd module (Debian package python3-xlrd, installed by "
              "scripts/install-deps)");

    TempStore store;
    db::exec(u"CREATE TABLE t_export_check (fid INTEGER, fprice REAL, fname TEXT, fnote LONGTEXT, "
             "fvip BOOLEAN, fdate TEXT)"_s);
    // The rows mix values meant to trip the writer: an integer past the integer-cell range,
    // quotes, non-ASCII text, NULLs in every column and an empty string.
    const QList<QVariantList> inserted{
        {1, 12.5, u"可口可乐"_s, u"备注"_s, 1, u"2010-08-03"_s},
        {-7, 0.1, u"O'Neil \"Jr\""_s, QVariant(), 0, QVariant()},
        {qint64(536870913), QVariant(), QVariant(), u"x"_s, QVariant(), u"2024-02-29 13:05:00"_s},
        {QVariant(), -3.75, u"会员卡·金"_s, QVariant(), 1, u""_s},
    };
    {
        db::Transaction transaction;
        for (const QVariantList& row : inserted)
            db::exec(u"INSERT INTO t_export_check VALUES (?, ?, ?, ?, ?, ?)"_s, row);
        transaction.commit();
    }
    // Rows in the order they went in: the file numbers its rows, the server's fresh table stores them in turn.
    const db::Table table = db::select(u"SELECT * FROM t_export_check ORDER BY "_s +
                                       (ServerDatabase::wanted() ? u"ctid"_s : u"rowid"_s));
    // The declared column types must map to these kinds, so that each switch branch below runs.
    QCOMPARE(table.kinds, (QList<FieldKind>{FieldKind::Integer, FieldKind::Floating, FieldKind::Text,
                                            FieldKind::LongText, FieldKind::YesNo, FieldKind::Text}));
    QCOMPARE(table.rowCount(), inserted.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.xls"_s);
    QString error;
    QVERIFY2(output::writeSpreadsheet(path, table, &error), qPrintable(error));

    // Each row comes back as an array of cells, and each cell as a [type, value] pair read by
    // xlrd.
    const QJsonArray rows = readSpreadsheet(python, path);
    QVERIFY(!rows.isEmpty());

    // xlrd's cell type codes for the cases this export can produce.
    enum
    {
        Empty = 0,
        Text = 1,
        Number = 2,
        Blank = 6
    };
    // Row 0 of the sheet is the field-name row, so the sheet has one row more than the table.
    QCOMPARE(rows.size(), table.rowCount() + 1);
    for (int c = 0; c < table.fields.size(); ++c) {
        QCOMPARE(rows[0][c][0].toInt(), int(Text));
        QCOMPARE(rows[0][c][1].toString(), table.fields.at(c));
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        const QJsonArray cells = rows[r + 1].toArray();
        QCOMPARE(cells.size(), table.fields.size());
        for (int c = 0; c < table.fields.size(); ++c) {
            const QVariant value = table.rows.at(r).at(c);
            const int type = cells[c][0].toInt();
            const QJsonValue read = cells[c][1];
            const QByteArray where = u"row %1, field %2"_s.arg(r + 1).arg(table.fields.at(c)).toUtf8();
            // A NULL may be read back as an empty cell or as a blank record. Both count as no
            // value.
            if (value.isNull()) {
                QVERIFY2(type == Empty || type == Blank, where.constData());
                continue;
            }
            switch (table.kinds.at(c)) {
            // Integers are read back as doubles. The 536870913 row checks that the floating-point
            // form keeps its exact value.
            case FieldKind::Integer:
                QVERIFY2(type == Number, where.constData());
                QCOMPARE(read.toDouble(), double(value.toLongLong()));
                break;
            case FieldKind::Floating:
                QVERIFY2(type == Number, where.constData());
                QCOMPARE(read.toDouble(), value.toDouble());
                break;
            // Matches the cell test: long text is written as an empty text cell.
            case FieldKind::LongText:
                QVERIFY2(type == Text, where.constData());
                QCOMPARE(read.toString(), QString());
                break;
            // Yes/no values are stored as text, so they are read back as text.
            case FieldKind::YesNo:
            case FieldKind::Text:
                QVERIFY2(type == Text, where.constData());
                QCOMPARE(read.toString(), value.toString());
                break;
            }
        }
    }
}

// The moc file is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSpreadsheetWriter)
#include "tst_spreadsheet_writer.moc"
