#include "output/workbook_writer.h"

#include "db/text_format.h"
#include "db/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace output {

namespace {

const QString dateFormat = u"yyyy-mm-dd"_s;
const QString stampFormat = u"yyyy-mm-dd hh:mm:ss"_s;
const QString wholeFormat = u"0"_s;

// Excel measures a column in characters of its default font, seven pixels each plus five of padding.
double characterWidth(int pixels)
{
    return std::max(1.0, (pixels - 5) / 7.0);
}

// Sheet names may not hold []:*?/\ nor start or end with an apostrophe, and hold at most 31 characters.
QString sheetNameOf(const QString& title)
{
    QString name;
    for (const QChar c : title) {
        if (!u"[]:*?/\\"_s.contains(c) && !c.isSurrogate())
            name += c;
    }
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
    return name.left(31).trimmed();
}

// A text cut to what a cell holds, never between the halves of a character.
QByteArray cellText(const QString& text)
{
    if (text.size() <= workbookMaxTextLength)
        return text.toUtf8();
    qsizetype end = 0;
    int characters = 0;
    while (end < text.size() && characters < workbookMaxTextLength) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        ++characters;
    }
    return text.left(end).toUtf8();
}

bool digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    return true;
}

// Dates are kept as ISO texts, with a time only where one is kept.
std::optional<lxw_datetime> isoDate(const QString& text)
{
    const bool plain = text.size() == 10;
    const bool stamped = text.size() == 19;
    if (!plain && !stamped)
        return std::nullopt;
    if (!digitsAt(text, 0, 4) || text.at(4) != u'-' || !digitsAt(text, 5, 2) || text.at(7) != u'-' ||
        !digitsAt(text, 8, 2))
        return std::nullopt;
    if (stamped && (text.at(10) != u' ' || !digitsAt(text, 11, 2) || text.at(13) != u':' ||
                    !digitsAt(text, 14, 2) || text.at(16) != u':' || !digitsAt(text, 17, 2)))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid() || date.year() < 1900)
        return std::nullopt;
    lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
    if (stamped) {
        const QTime time = QTime::fromString(text.mid(11), u"HH:mm:ss"_s);
        if (!time.isValid())
            return std::nullopt;
        value.hour = time.hour();
        value.min = time.minute();
        value.sec = time.second();
    }
    return value;
}

std::optional<double> numberOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    double number = 0;
    if (text::parseNumber(value.toString(), &number))
        return number;
    return std::nullopt;
}

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

class Sheet
{
public:
    Sheet(lxw_workbook* workbook, lxw_worksheet* sheet, const QList<WorkbookColumn>& columns)
        : m_workbook(workbook), m_sheet(sheet), m_date(format(dateFormat)), m_stamp(format(stampFormat))
    {
        // Each column's formats are looked up once, not for each of its cells.
        for (const WorkbookColumn& column : columns) {
            m_shown << format(column.format);
            m_whole << format(column.format.isEmpty() ? wholeFormat : column.format);
        }
    }

    lxw_format* format(const QString& numberFormat, bool bold = false)
    {
        if (numberFormat.isEmpty() && !bold)
            return nullptr;
        const QString key = numberFormat + (bold ? u"|bold"_s : QString());
        if (lxw_format* known = m_formats.value(key))
            return known;
        lxw_format* made = workbook_add_format(m_workbook);
        if (!numberFormat.isEmpty())
            format_set_num_format(made, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(made);
        m_formats.insert(key, made);
        return made;
    }

    lxw_error text(lxw_row_t row, lxw_col_t column, const QString& words, lxw_format* shape = nullptr)
    {
        return worksheet_write_string(m_sheet, row, column, cellText(words).constData(), shape);
    }

    lxw_error number(lxw_row_t row, lxw_col_t column, double value, const QString& numberFormat)
    {
        return worksheet_write_number(m_sheet, row, column, value, format(numberFormat));
    }

    lxw_error cell(lxw_row_t row, lxw_col_t column, const WorkbookColumn& shape, const QVariant& value)
    {
        if (value.isNull())
            return LXW_NO_ERROR;
        switch (shape.kind) {
        case db::FieldKind::Integer:
        case db::FieldKind::Floating:
            if (const auto n = numberOf(value)) {
                const bool whole = shape.kind == db::FieldKind::Integer && *n == std::floor(*n);
                return worksheet_write_number(m_sheet, row, column, *n,
                                              whole ? m_whole.at(column) : m_shown.at(column));
            }
            // A word in a number column is kept as the word rather than turned into 0.
            break;
        case db::FieldKind::YesNo:
            return text(row, column, db::isYes(db::yesNoText(value)) ? u"是"_s : u"否"_s);
        case db::FieldKind::Text: {
            const QString words = value.toString();
            if (const auto date = isoDate(words)) {
                lxw_datetime when = *date;
                return worksheet_write_datetime(m_sheet, row, column, &when,
                                                words.size() == 10 ? m_date : m_stamp);
            }
            if (!shape.format.isEmpty()) {
                double n = 0;
                if (text::parseNumber(words, &n))
                    return worksheet_write_number(m_sheet, row, column, n, m_shown.at(column));
            }
            return text(row, column, words);
        }
        case db::FieldKind::LongText:
            break;
        }
        return text(row, column, value.toString());
    }

    lxw_worksheet* sheet() const { return m_sheet; }

private:
    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet;
    QHash<QString, lxw_format*> m_formats;
    lxw_format* m_date;
    lxw_format* m_stamp;
    QList<lxw_format*> m_shown;
    QList<lxw_format*> m_whole;
};

QString errorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

WorkbookOutcome writeWorkbook(const QString& path, const WorkbookSheet& shape, const RowWalker& rows)
{
    WorkbookOutcome outcome;
    const QFileInfo target(path);
    if (target.exists() && (target.isDir() || !target.isWritable())) {
        outcome.error = u"%1 cannot be replaced"_s.arg(path);
        return outcome;
    }
    // The workbook goes to a file of its own beside the target; the library keeps its row data in
    // unnamed files in the same folder, so a large list neither fills memory nor a small /tmp.
    QTemporaryFile staging(target.absolutePath() + u"/.%1.XXXXXX"_s.arg(target.fileName()));
    if (!staging.open()) {
        outcome.error = u"cannot create a file in %1: %2"_s.arg(target.absolutePath(), staging.errorString());
        return outcome;
    }
    staging.close();
    const QByteArray stagingName = QFile::encodeName(staging.fileName());
    QByteArray folder = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    options.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(stagingName.constData(), &options));
    if (!workbook) {
        outcome.error = u"cannot start the workbook"_s;
        return outcome;
    }
    const QByteArray name = sheetNameOf(shape.name).toUtf8();
    lxw_worksheet* worksheet =
        workbook_add_worksheet(workbook.get(), name.isEmpty() ? nullptr : name.constData());
    if (!worksheet) {
        outcome.error = u"cannot add the sheet"_s;
        return outcome;
    }
    Sheet sheet(workbook.get(), worksheet, shape.columns);

    lxw_error failure = LXW_NO_ERROR;
    const auto columnCount = static_cast<lxw_col_t>(shape.columns.size());
    for (lxw_col_t c = 0; c < columnCount && !failure; ++c)
        failure =
            worksheet_set_column(worksheet, c, c, characterWidth(shape.columns.at(c).widthPixels), nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    lxw_format* bold = sheet.format({}, true);
    for (lxw_col_t c = 0; c < columnCount && !failure; ++c)
        failure = sheet.text(0, c, shape.columns.at(c).title, bold);

    const qint64 footerRows = shape.footer.isEmpty() ? 0 : 1;
    const qint64 limit = workbookMaxRecords - footerRows;
    lxw_row_t row = 0;
    if (!failure) {
        rows([&](const QVariantList& values) {
            if (outcome.records >= limit) {
                outcome.records = limit + 1;
                outcome.tooLong = true;
                return false;
            }
            ++outcome.records;
            ++row;
            for (lxw_col_t c = 0; c < columnCount && !failure; ++c) {
                const WorkbookColumn& column = shape.columns.at(c);
                if (column.value >= 0 && column.value < values.size())
                    failure = sheet.cell(row, c, column, values.at(column.value));
            }
            return !failure;
        });
    }
    if (outcome.tooLong) {
        outcome.error = u"the list has more than %1 rows"_s.arg(limit);
        return outcome;
    }
    if (!failure && footerRows) {
        ++row;
        for (lxw_col_t c = 0; c < columnCount && !failure; ++c) {
            const QString shown = shape.footer.value(c);
            double n = 0;
            // A sum keeps the number format of its column, as the grid shows it.
            if (c > 0 && text::parseNumber(QString(shown).remove(u','), &n))
                failure = sheet.number(row, c, n, shape.columns.at(c).format);
            else if (!shown.isEmpty())
                failure = sheet.text(row, c, shown);
        }
    }
    if (failure) {
        outcome.error = u"cannot write row %1: %2"_s.arg(row).arg(errorText(failure));
        return outcome;
    }
    // The library does not notice when its file of rows cannot be written (a full disk) and would pack
    // what it has as a complete workbook, so the rows written so far are checked here; on a full disk the
    // packing that follows fails as well, which covers the last row.
    if (FILE* kept = worksheet->optimize_tmpfile; kept && (std::fflush(kept) != 0 || std::ferror(kept))) {
        outcome.error = u"cannot keep the rows of %1 on disk"_s.arg(path);
        return outcome;
    }
    failure = workbook_close(workbook.release());
    if (failure) {
        outcome.error = u"cannot write %1: %2"_s.arg(path, errorText(failure));
        return outcome;
    }
    // The finished file takes the permissions an ordinary new file would get, or those of the file it
    // replaces.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (target.exists())
        QFile::setPermissions(staging.fileName(), target.permissions());
    else
        ::chmod(stagingName.constData(), 0666 & ~mask);
    if (std::rename(stagingName.constData(), QFile::encodeName(path).constData()) != 0) {
        outcome.error = u"cannot put the file in place of %1"_s.arg(path);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace output
