#pragma once

#include <QDate>

// A synthetic shop written into the open store database, for benchmarks and tests that need volume:
// goods, members over three levels, and years of posted sales and returns ending on a given day, with
// a chosen number of documents on that last day. Everything is derived from row numbers, so the same
// size gives the same shop.
namespace shopgen {

struct Size
{
    int items = 100000;
    int members = 50000;
    int years = 5;
    qint64 lines = 2000000;
    // Documents dated on the last day; their stamps run from 00:00:00 in 86-second steps, so a document
    // posted while a benchmark runs should take a number of its own.
    int lastDayDocuments = 1000;
    QDate lastDay = QDate::currentDate();
};

// What was written.
struct Summary
{
    qint64 documents = 0;
    qint64 lines = 0;
    qint64 lastDayDocuments = 0;
};

// Writes the shop in one transaction. Items are numbered "SP000001"..., barcodes "69" + eleven digits,
// members "VIP000001"...; every fiftieth document is a return ("TH"). Headers carry the sums of their
// lines. Throws db::Error.
Summary generate(const Size& size = {});
// The same, telling on the error output what was written and how long it took: benchmarks generate the
// large shop before they time anything, and the reader should know what that cost.
Summary generateTelling(const Size& size = {});

// Years of deliveries and stock adjustments for the goods already in the database, ending on a given
// day: suppliers, stock-in rows spread evenly over the days (batches of ten rows share a batch number,
// supplier and day) and adjustments alternating "入库" and "出库". Written in one transaction; goods'
// stock is left as it was. Throws db::Error.
struct StockMoves
{
    int suppliers = 50;
    int stockInRows = 50000;
    int adjustments = 10000;
    int years = 5;
    QDate lastDay = QDate::currentDate();
};
void generateStockMoves(const StockMoves& moves = {});

} // namespace shopgen
