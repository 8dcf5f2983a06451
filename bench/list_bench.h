#pragma once

// Helpers the list benchmarks share: waiting until a view has painted, reading the same rows straight
// through SQLite's C interface for comparison (a connection set up as the program's is), and the peak
// memory of one case.

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <sqlite3.h>

#include <fstream>
#include <stdexcept>
#include <string>

// Processes events until a widget has painted (after the action before it asked for it).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    void waitPainted()
    {
        m_painted = false;
        m_widget->update();
        // The window paints all its dirty widgets in one pass, which has ended when processEvents
        // returns; what that paint posts (the footer asking for its sums) runs after it.
        while (!m_painted)
            QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget* m_widget;
    bool m_painted = false;
};

// A connection of SQLite's own on the benchmark's file, opened as the program's connection is: no
// lock around every call (the program's connection takes none, and a locking connection reads a long
// list markedly slower) and every write synced.
inline sqlite3* openRaw(const QString& path, int mode = SQLITE_OPEN_READWRITE)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// Its own read-only connection to the benchmark's database file: the statement stepped row by row with
// every column read, as a hand-written C loop would.
class RawSqlite
{
public:
    explicit RawSqlite(const QString& path) : m_db(openRaw(path, SQLITE_OPEN_READONLY)) {}
    ~RawSqlite() { sqlite3_close(m_db); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Steps at most `limit` rows (all when negative) and returns how many it read.
    qint64 run(const QString& sql, const QVariantList& params = {}, qint64 limit = -1)
    {
        sqlite3_stmt* statement = prepare(sql, params);
        const int columns = sqlite3_column_count(statement);
        qint64 rows = 0;
        qint64 bytes = 0;
        while ((limit < 0 || rows < limit) && sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    bytes += sqlite3_column_int64(statement, c) & 1;
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(statement, c) > 0;
                    break;
                case SQLITE_TEXT:
                    bytes += sqlite3_column_text(statement, c)[0] + sqlite3_column_bytes(statement, c);
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        m_checksum += bytes;
        return rows;
    }
    // The first column of the first row, as a whole number (-1 without a row).
    qint64 integer(const QString& sql, const QVariantList& params = {})
    {
        sqlite3_stmt* statement = prepare(sql, params);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }
    qint64 checksum() const { return m_checksum; }

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params)
    {
        sqlite3_stmt* statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        for (int i = 0; i < params.size(); ++i) {
            if (params.at(i).metaType().id() == QMetaType::Int ||
                params.at(i).metaType().id() == QMetaType::LongLong) {
                sqlite3_bind_int64(statement, i + 1, params.at(i).toLongLong());
                continue;
            }
            const QByteArray text = params.at(i).toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        return statement;
    }

    sqlite3* m_db = nullptr;
    qint64 m_checksum = 0;
};

// The peak resident memory since the last resetPeakMemory(), so that each case reports its own peak
// rather than the largest of every case before it.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peakMemoryMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
