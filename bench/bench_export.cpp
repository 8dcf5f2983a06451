#include "db/query.h"
#include "output/spreadsheet_writer.h"

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using db::FieldKind;

namespace {

// A sales list as the sales records page exports it: ids, item numbers, Chinese names, quantities,
// money, dates, and now and then a NULL where no member card or note was given.
db::Table salesList(int records)
{
    db::Table table;
    table.fields = {u"fid"_s,     u"fsaleno"_s, u"fitemnumber"_s, u"fname"_s,  u"fguige"_s,
                    u"fdanwei"_s, u"fnum"_s,    u"fprice"_s,      u"fmoney"_s, u"fdate"_s,
                    u"fcardno"_s, u"fvip"_s,    u"fuser"_s,       u"fmemo"_s};
    table.kinds = {FieldKind::Integer,  FieldKind::Text,    FieldKind::Text,     FieldKind::Text,
                   FieldKind::Text,     FieldKind::Text,    FieldKind::Floating, FieldKind::Floating,
                   FieldKind::Floating, FieldKind::Text,    FieldKind::Text,     FieldKind::YesNo,
                   FieldKind::Text,     FieldKind::LongText};
    const QStringList names = {u"可口可乐330ml罐装"_s, u"康师傅红烧牛肉面"_s, u"农夫山泉550ml"_s,
                               u"旺旺雪饼"_s,          u"金龙鱼调和油5L"_s,   u"Oreo 夹心饼干"_s};
    const QStringList units = {u"罐"_s, u"袋"_s, u"瓶"_s, u"包"_s, u"桶"_s, u"盒"_s};
    const QDate first(2010, 8, 3);

    table.rows.reserve(records);
    for (int i = 0; i < records; ++i) {
        const int item = i % names.size();
        const double quantity = 1 + i % 5;
        const double price = 2.5 + (i % 97) * 0.35;
        table.rows.append({
            qint64(i + 1),
            u"XS%1"_s.arg(100803000000LL + i / 3),
            u"69%1"_s.arg(1000000000LL + item * 7919),
            names.at(item),
            u"%1ml"_s.arg(250 + item * 50),
            units.at(item),
            quantity,
            price,
            i % 23 == 0 ? QVariant() : QVariant(quantity * price),
            first.addDays(i / 300).toString(u"yyyy-MM-dd"_s),
            i % 7 == 0 ? QVariant() : QVariant(u"VIP%1"_s.arg(i % 500, 6, 10, QChar(u'0'))),
            i % 7 == 0 ? u"False"_s : u"True"_s,
            u"000"_s,
            i % 11 == 0 ? QVariant(u"顾客要求开发票"_s) : QVariant(),
        });
    }
    return table;
}

// One sheet holds 65,535 records (row 0 carries the field names); a longer list is refused by the export
// rather than written with wrapped row numbers, so this is the largest export that can be timed.
const db::Table& fullSheet()
{
    static const db::Table table = salesList(output::spreadsheetMaxRecords);
    return table;
}

// What the export button costs once the list is in memory: the records built, then written through a
// temporary file into place.
void BM_ExportFullSheet(benchmark::State& state)
{
    const db::Table& table = fullSheet();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString path = dir.filePath(u"商品销售清单.xls"_s);
    for (auto _ : state) {
        QString error;
        if (!output::writeSpreadsheet(path, table, &error)) {
            state.SkipWithError(error.toLocal8Bit().constData());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * table.rowCount());
    state.counters["rows"] = table.rowCount();
    state.counters["columns"] = table.fields.size();
}

// The records alone, without the disk.
void BM_SpreadsheetBytesFullSheet(benchmark::State& state)
{
    const db::Table& table = fullSheet();
    qint64 written = 0;
    for (auto _ : state) {
        const QByteArray bytes = output::spreadsheetBytes(table);
        benchmark::DoNotOptimize(bytes.constData());
        written += bytes.size();
    }
    state.SetBytesProcessed(written);
    state.SetItemsProcessed(state.iterations() * table.rowCount());
}

} // namespace

BENCHMARK(BM_ExportFullSheet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpreadsheetBytesFullSheet)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
