#pragma once

#include <QByteArrayView>
#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {
class Cursor;
}

// The rows a list holds, packed one after another as the database gave them: each cell a tag byte
// with what follows it (a whole number in as few bytes as it needs, a floating number in eight, a
// text as its length and UTF-8 bytes), so that a million goods take little more memory than their
// texts and reading them on is a copy into the block being filled. A cell is found by walking its
// row from the start, which costs nothing next to drawing it; sorting and summing walk each row once.
// Memory for what a long list holds. A large block comes straight from the system with its pages
// mapped in one call: filling a million rows page by page otherwise costs a fault per four kilobytes,
// which takes as long as reading the rows.
void* allocateLarge(size_t bytes);
void freeLarge(void* memory, size_t bytes);

template <typename T> struct LargeAllocator
{
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { freeLarge(p, n * sizeof(T)); }
    bool operator==(const LargeAllocator&) const = default;
};

class RowStore
{
public:
    enum Type : quint8
    {
        Null,
        Integer,
        Floating,
        Text
    };
    struct Cell
    {
        Type type = Null;
        qint64 integer = 0;
        double floating = 0;
        QByteArrayView text{};
    };

    void clear(int columns);
    int size() const { return static_cast<int>(m_rows.size()); }

    // The cursor's current row.
    void append(const db::Cursor& cursor);
    void append(const QVariantList& row);

    Cell cell(int row, int column) const;
    Type type(int row, int column) const { return cell(row, column).type; }
    // A number as the footer adds it up: a text read as a number, an empty cell as 0.
    double number(int row, int column) const;
    QVariant value(int row, int column) const;

    // Orders rows by one column in the database's order (empty cells, then numbers by value, then texts
    // byte by byte), rows that tie keeping the order they were read in.
    void sortByColumn(QList<int>& rows, int column, bool descending) const;

private:
    // Room for the next bytes of the row being written.
    char* room(size_t bytes) { return m_used + bytes <= m_capacity ? m_block + m_used : grow(bytes); }
    char* grow(size_t bytes);
    void putTagged(Type type, quint64 value);
    void putInteger(qint64 value);
    void putFloating(double value);
    void putText(QByteArrayView text);
    void endRow();

    struct Release
    {
        size_t bytes;
        void operator()(char* p) const { freeLarge(p, bytes); }
    };

    int m_columns = 0;
    std::vector<const char*, LargeAllocator<const char*>> m_rows;
    std::vector<std::unique_ptr<char[], Release>> m_blocks;
    char* m_block = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
    size_t m_rowStart = 0;
};
