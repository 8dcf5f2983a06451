#pragma once

#include "db/query.h"

#include <QByteArrayView>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace db {

// Steps one query forward on the connection of the run, holding nothing but the current row: what long
// lists, their printouts and their exports read through, so that a million rows never sit in memory at
// once just to be walked.
class Cursor
{
public:
    // How the rows are wanted: stepped through a few at a time, or all of them at once (what db::select
    // reads), which on the server is one statement and one round trip instead of a declared cursor.
    enum class Reading
    {
        Stepwise,
        Whole
    };
    // Prepares and binds the query; throws Error when the database refuses it.
    explicit Cursor(const Query& query, Reading reading = Reading::Stepwise);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Cursors not yet destroyed: each holds a statement, and with it a read snapshot, on the connection.
    static int openCount();

    const QStringList& fields() const { return m_fields; }
    // From the declared column types; a computed column (a sum, a product) takes the kind of its first
    // value read so far.
    const QList<FieldKind>& kinds() const { return m_kinds; }
    int columnCount() const { return static_cast<int>(m_fields.size()); }

    // Moves to the next row; false after the last. Throws Error when the database fails on the way.
    bool next();

    enum class Cell
    {
        Null,
        Integer,
        Floating,
        Text
    };
    // The current row's values, unconverted.
    Cell cell(int column) const;
    struct CellValue
    {
        Cell cell = Cell::Null;
        qint64 integer = 0;
        double floating = 0;
        QByteArrayView text{};
    };
    // A value with its kind in one call: what a list reading a million rows takes them with.
    CellValue at(int column) const;
    qint64 integer(int column) const;
    double floating(int column) const;
    QByteArrayView utf8(int column) const;
    // The value as db::select gives it: yes/no columns as the texts "True" and "False".
    QVariant value(int column) const;

private:
    void openOnServer(const Query& query, Reading reading);
    void readWhole(const Query& query);
    void describeColumns();
    void fetch();
    bool nextOnServer();

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_fields;
    QList<FieldKind> m_kinds;
    QList<int> m_undeclared;
    // On a server: a declared cursor read a batch of rows at a time.
    pg_conn* m_server = nullptr;
    pg_result* m_batch = nullptr;
    QByteArray m_name;
    QList<bool> m_truth; // columns the server answers with t/f
    int m_row = -1;
    int m_batchRows = 0;
    int m_wanted = 0;
    bool m_onReader = false;
    bool m_done = false;
};

} // namespace db
