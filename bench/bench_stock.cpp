/*
 * Measures listing, opening and saving work in the goods pages against one large generated shop
 * that every benchmark shares. The shop is built lazily by the first call to largeShop(), which
 * each benchmark makes before its timed loop, so generation is never timed. Per-iteration setup,
 * such as a day of sales or a fresh delivery, runs with timing paused, so only the page's or the
 * statements' own work is measured. Everything runs under an offscreen QApplication, so pages can
 * be built, entered and repainted without a display.
 */
#include "db/connection.h"
#include "db/query.h"
#include "goods/items.h"
#include "goods/purchase_page.h"
#include "goods/purchasing.h"
#include "goods/stock.h"
#include "goods/stock_change_page.h"
#include "goods/stock_page.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

// Each of our measurements has a twin marked "Raw": the same work as bare SQLite statements through
// one forward-only query, without our layers (no value conversion, no grid, no transaction object).
namespace {

// The shared large shop (100,000 items, five years of sales with 2,000,000 lines) with five years of
// deliveries (50,000 stock-in rows) and 10,000 adjustments, and forty categories.
struct LargeShop
{
    // Declared before the constructor body, so it is constructed before the generators below run.
    TempStore store;

    LargeShop()
    {
        QElapsedTimer clock;
        clock.start();
        shopgen::generate();
        shopgen::generateStockMoves();
        db::exec(u"with recursive n(i) as (select 1 union all select i+1 from n where i<40) "
                 u"insert into t_itemtype(fname) select '类别' || i from n"_s);
        db::exec(u"update t_item set fitemtypeid = 1 + fid % 41"_s);
        std::fprintf(stderr, "generated the shop in %.1f s\n", clock.elapsed() / 1000.0);
        // The very first opening finds every stored value out of date; later ones only a day's worth.
        clock.restart();
        stock::refreshStockValues();
        std::fprintf(stderr, "first refresh of every item's stock value: %lld ms\n",
                     static_cast<long long>(clock.elapsed()));
    }
};

// A function-local static: built on the first call only, then the same shop is returned to every
// later benchmark in the process.
LargeShop& largeShop()
{
    static LargeShop shop;
    return shop;
}

// Computed once at program start, so every benchmark queries the same 30-day window.
const QDate today = QDate::currentDate();
const QDate monthAgo = today.addDays(-30);

// Runs a statement and steps through every row, as a bare SQLite loop would.
int rawRows(const QString& sql, const QVariantList& params = {}, int limit = -1)
{
    QSqlQuery query(db::connection());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : params)
        query.addBindValue(value);
    query.exec();
    int rows = 0;
    // The limit is checked before next(), so a limit of 40 steps exactly 40 rows and never fetches
    // a 41st. The default of -1 reads every row. A failed exec leaves next() false and returns 0.
    while ((limit < 0 || rows < limit) && query.next()) {
        // Reading column 0 makes each step fetch a value, not just advance.
        benchmark::DoNotOptimize(query.value(0));
        ++rows;
    }
    return rows;
}

// One month of a list within dates, as "查询" with an empty text shows it.
template <typename Page>
void listMonth(benchmark::State& state, const QString& gridName, const QString& fromName, const QString& findName)
{
    // Called outside the loop so that a first-time shop build lands before timing starts.
    largeShop();
    Page page;
    auto* grid = page.template findChild<DataGrid*>(gridName);
    page.enter();
    page.template findChild<QDateEdit*>(fromName)->setDate(monthAgo);
    // Looked up only as a QWidget, so the click goes through the meta-object by slot name.
    auto* find = page.template findChild<QWidget*>(findName);
    for (auto _ : state) {
        QMetaObject::invokeMethod(find, "click");
        // A synchronous repaint puts painting the new rows inside the timed iteration.
        grid->repaint();
    }
    // The row count from the last iteration is the one reported.
    state.counters["rows"] = grid->rowCount();
}

void rawMonth(benchmark::State& state, const QString& sql)
{
    largeShop();
    int rows = 0;
    for (auto _ : state)
        rows = rawRows(sql, {monthAgo.toString(Qt::ISODate), today.toString(Qt::ISODate)});
    state.counters["rows"] = rows;
}

void BM_StockInMonth(benchmark::State& state)
{
    listMonth<PurchasePage>(state, u"DBGridEh9"_s, u"DateTimePicker6"_s, u"SpeedButton53"_s);
}

void BM_StockInMonthRaw(benchmark::State& state)
{
    // like '%%' accepts any non-null fpici, mirroring a search with empty text.
    rawMonth(state, u"select * from view_in where fpici like '%%' and fdate>=? and fdate<=? order by fdate desc"_s);
}

void BM_AdjustmentMonth(benchmark::State& state)
{
    listMonth<StockChangePage>(state, u"DBGridEh10"_s, u"DateTimePicker8"_s, u"SpeedButton62"_s);
}

void BM_AdjustmentMonthRaw(benchmark::State& state)
{
    rawMonth(state, u"select * from view_bian where fnumber like '%%' and fdate>=? and fdate<=? order by fdate desc"_s);
}

// Between two openings of the tab a day of sales has moved the stock of a few hundred items.
void sellADay()
{
    // The key is a value from 0 to 330 taken from the clock. With 100,000 items, about 100000/331
    // ≈ 302 rows change, and a different set each call.
    db::exec(u"update t_item set fqty=fqty-1 where fid % 331 = ?"_s, {QDateTime::currentMSecsSinceEpoch() % 331});
}

// Opening "当前库存": fincount refreshed, the tree rebuilt and the list shown, as the page does it.
void BM_OpenStockTab(benchmark::State& state)
{
    largeShop();
    StockPage page;
    page.resize(1000, 600);
    page.show();
    auto* grid = page.findChild<DataGrid*>(u"DBGridEh11"_s);
    for (auto _ : state) {
        // Only enter() and the repaint are timed. The sale is excluded.
        state.PauseTiming();
        sellADay();
        state.ResumeTiming();
        page.enter();
        grid->repaint();
    }
    state.counters["rows"] = grid->rowCount();
}

// The same opening with the first screen of rows read (what the list needs before it can paint).
void BM_OpenStockTabFirstScreen(benchmark::State& state)
{
    largeShop();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sellADay();
        state.ResumeTiming();
        stock::refreshStockValues();
        benchmark::DoNotOptimize(goods::categories().size());
        const db::Query query = stock::currentStock(u">"_s, 0, u"商品编号"_s, {});
        // The page's own query with its parameters unchanged, cut to the 40 rows a first screen
        // needs.
        rows = db::select(query.sql + u" limit 40"_s, query.params).rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_OpenStockTabFirstScreenRaw(benchmark::State& state)
{
    largeShop();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sellADay();
        state.ResumeTiming();
        // rawRows serves here only to execute the update. It steps no rows.
        rawRows(u"update t_item set fincount=fqty*finprice"_s);
        rawRows(u"select fname from t_itemtype order by fid"_s);
        // The 40-row cut comes from rawRows stopping early, not from a SQL limit.
        rows = rawRows(u"select * from view_item1 where fqty>0 and fnumber like '%%'"_s, {}, 40);
    }
    state.counters["rows"] = rows;
}

// Saving a delivery of 50 lines.
void fiftyLines()
{
    purchasing::clearDelivery();
    for (int i = 0; i < 50; ++i)
        purchasing::addChosenLine(1 + i * 1999);
    // Quantities cycle from 1 to 7 by line id, and each amount is recomputed as quantity times
    // price.
    db::exec(u"update t_temp_in set fitemqty=1+fid%7, fitemamt=(1+fid%7)*fitemprice"_s);
}

void BM_SaveDelivery50(benchmark::State& state)
{
    largeShop();
    for (auto _ : state) {
        state.PauseTiming();
        fiftyLines();
        state.ResumeTiming();
        const Outcome saved = purchasing::saveDelivery({u"B1"_s, u"供应商1"_s, today, u"月初补货"_s});
        // On failure the benchmark is marked skipped and the loop stops, so no later iteration is
        // timed.
        if (!saved.ok) {
            state.SkipWithError(saved.message.toUtf8().constData());
            break;
        }
    }
}

void BM_SaveDelivery50Raw(benchmark::State& state)
{
    largeShop();
    for (auto _ : state) {
        state.PauseTiming();
        fiftyLines();
        state.ResumeTiming();
        QSqlQuery query(db::connection());
        // The transaction uses plain begin/commit statements, with no transaction object.
        query.exec(u"begin"_s);
        query.exec(u"select fnumber from t_supper where fname='供应商1'"_s);
        query.next();
        // The supplier's id is looked up once per save and bound into the insert below.
        const QVariant supplier = query.value(0);
        QSqlQuery lines(db::connection());
        lines.setForwardOnly(true);
        lines.exec(u"select fitemid, fitemqty, fitemprice from t_temp_in order by fid"_s);
        QSqlQuery update(db::connection());
        update.prepare(u"update t_item set fqty=fqty+?, finprice=? where fid=?"_s);
        while (lines.next()) {
            update.addBindValue(lines.value(1));
            update.addBindValue(lines.value(2));
            update.addBindValue(lines.value(0));
            update.exec();
        }
        // Ends the forward read of t_temp_in before the insert and delete use that table.
        lines.finish();
        QSqlQuery insert(db::connection());
        insert.prepare(u"insert into t_in(fpici,fgongid,fdate,fmemo,fitemid,fqty) "
                       u"select ?,?,?,?,fitemid,fitemqty from t_temp_in order by fid"_s);
        for (const QVariant& value : QVariantList{u"B1"_s, supplier, today.toString(Qt::ISODate), u"月初补货"_s})
            insert.addBindValue(value);
        insert.exec();
        query.exec(u"delete from t_temp_in"_s);
        query.exec(u"commit"_s);
    }
}

} // namespace

BENCHMARK(BM_StockInMonth)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockInMonthRaw)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_AdjustmentMonth)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_AdjustmentMonthRaw)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenStockTab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenStockTabFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenStockTabFirstScreenRaw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveDelivery50)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveDelivery50Raw)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since the platform plugin is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
