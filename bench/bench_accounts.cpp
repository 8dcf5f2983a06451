// The statistics and store profit pages on the large generated shop (five years, 2,000,000 lines):
// each page's statement as its grid reads it, the goods pages shown with their footer totals, and the
// store profit page opened on a ledger of 5,000 income and expense entries (rebuilt, and opened again
// with nothing changed). Beside each, SQLite's C interface runs the same work on its own connection set
// up as the program's (no lock per call, writes synced); each pair runs twice in turn (A B A B).
//
//   build/bench/bench_accounts --benchmark_filter='GoodsYear|Profit'
#include "accounts/profit_page.h"
#include "accounts/statistics.h"
#include "accounts/statistics_pages.h"
#include "accounts/store_profit.h"
#include "db/query.h"
#include "db/transaction.h"
#include "list_bench.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The shared large shop: 100,000 items, 50,000 members, five years of sales with 2,000,000 lines, and a
// second connection of SQLite's own on the same file for the raw statements.
struct LargeShop
{
    TempStore store;
    sqlite3* raw = nullptr;

    LargeShop()
    {
        shopgen::generateTelling();
        addLedger();
        raw = openRaw(store.databasePath());
    }

    // 5,000 income and expense entries spread over the five years, as a shop keeps its rent, wages and
    // sundry takings.
    static void addLedger()
    {
        db::Transaction transaction;
        const QDate first = QDate::currentDate().addYears(-5);
        for (int i = 0; i < 5000; ++i)
            db::exec(u"insert into t_shouzhi (fname, ftype, famt, fdate) values (?, ?, ?, ?)"_s,
                     {i % 3 == 0 ? u"房租"_s : u"杂项"_s, i % 3 == 0 ? u"支出"_s : u"收入"_s, 10.0 + i % 97,
                      first.addDays(i * 1826 / 5000).toString(u"yyyy-MM-dd"_s)});
        transaction.commit();
    }
    ~LargeShop() { sqlite3_close(raw); }
};

LargeShop& largeShop()
{
    static LargeShop shop;
    return shop;
}

// The last whole year of the shop, a month and a day in it.
const int year = QDate::currentDate().year() - 1;
const QString yearFrom = u"%1-01-01"_s.arg(year);
const QString yearTo = u"%1-12-31"_s.arg(year);
const QString yearEnd = u"%1-01-01"_s.arg(year + 1);
const statistics::DateRange wholeYear{QDate(year, 1, 1), QDate(year, 12, 31)};
const QDate day(year, 3, 15);

// Ours: the statement the page gives its grid, run and read as the grid reads it.
void runOurs(benchmark::State& state, const std::function<db::Query()>& make)
{
    largeShop();
    int rows = 0;
    for (auto _ : state) {
        const db::Query query = make();
        rows = db::select(query.sql, query.params).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// Raw: the statement through SQLite's C interface, every column of every row read.
void runRaw(benchmark::State& state, const QString& sql, const QVariantList& params)
{
    sqlite3* raw = largeShop().raw;
    const QByteArray text = sql.toUtf8();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            return;
        }
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& value = params.at(i);
            if (value.typeId() == QMetaType::QString) {
                const QByteArray bytes = value.toString().toUtf8();
                sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(statement, i + 1, value.toDouble());
            }
        }
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    state.counters["rows"] = rows;
}

// The page as the operator waits for it: its list read afresh and painted, and the footer's totals.
void runShown(benchmark::State& state, FunctionPage* (*makePage)(QWidget*),
              const std::function<db::Query()>& make)
{
    largeShop();
    std::unique_ptr<FunctionPage> page(makePage(nullptr));
    auto* grid = page->findChild<DataGrid*>();
    page->resize(1000, 600);
    page->show();
    PaintWatch watch(grid->view()->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        grid->setTable({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
        grid->setQuery(make());
        watch.waitPainted();
        benchmark::DoNotOptimize(grid->footerTexts());
    }
    state.counters["rows"] = grid->rowCount();
}

void runRawQuery(benchmark::State& state, const std::function<db::Query()>& make)
{
    largeShop();
    const db::Query query = make();
    runRaw(state, query.sql, query.params);
}

// The figures as the lines give them, grouped by an expression of the document's date: the best raw
// statement without kept figures (a date range on the documents' indexed date).
QString linesBy(const QString& group, const QString& where)
{
    return u"select %1, sum(e.fqty), sum(e.fallmoney), sum(e.fqty*e.fcostprice), "
           "sum(e.fallmoney-e.fqty*e.fcostprice) from t_sale s join t_saleentry e on e.fnumber=s.fnumber "
           "%2 group by 1"_s.arg(group, where);
}

const QString itemGroup = u"t2.fnumber, t2.fname, t2.ftypename, t2.fkuanhao, t2.fcolor, t2.fma, t2.fdanwei, "
                          "t2.fsize, t2.fpai, t2.fqty, t2.finprice"_s;

// The goods statement in its original shape: lines of the view within the dates, joined to the items
// and grouped by every item column.
QString goodsAsWritten(const QString& sums, const QString& where)
{
    return u"select "_s + itemGroup + u", "_s + sums + u" from (select * from view_saleall "_s + where +
           u") t1 join view_item t2 on t2.fid=t1.fitemid group by "_s + itemGroup;
}
const QString goodsSums = u"sum(t1.fqty), sum(t1.fallmoney), sum(t1.fqty)*t2.finprice, "
                          "sum(t1.fallmoney)-sum(t1.fqty)*t2.finprice"_s;
const QString returnSums = u"-sum(t1.fqty), -sum(t1.fallmoney), sum(t1.fqty)*t2.finprice, "
                           "sum(t1.fallmoney)-sum(t1.fqty)*t2.finprice"_s;

// The store profit in one grouped pass over the kept day figures and the ledger, written in one synced
// transaction, and the yearly summary read.
void rebuildRaw(benchmark::State& state)
{
    sqlite3* raw = largeShop().raw;
    for (auto _ : state) {
        sqlite3_exec(
            raw,
            "begin; delete from t_shopcount; "
            "insert into t_shopcount select fdate, total(q), total(a), total(c), total(l), total(i), "
            "total(x), "
            "total(l)+total(i)-total(x) from (select fdate, fqty as q, famt as a, fcost as c, flirun as l, "
            "0.0 as i, 0.0 as x from t_saleday where fdate<>'' and flines>0 union all "
            "select substr(fdate,1,10), 0.0, 0.0, 0.0, 0.0, case when ftype='收入' then famt else 0.0 end, "
            "case when ftype='支出' then 0.0-famt else 0.0 end from t_shouzhi "
            "where ftype in ('收入','支出') and fdate is not null) group by fdate order by fdate; commit;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        const QByteArray years = storeprofit::years().sql.toUtf8();
        sqlite3_prepare_v2(raw, years.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 1));
        sqlite3_finalize(statement);
    }
}

// The store profit page opened: the rebuild and the yearly summary shown. With `changed`, a ledger
// entry is added before each opening, so that the figures have to be made anew.
void openProfitPage(benchmark::State& state, bool changed)
{
    largeShop();
    ProfitPage page;
    page.resize(1000, 600);
    page.show();
    page.enter();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            db::exec(u"insert into t_shouzhi (fname, ftype, famt, fdate) values ('杂项', '收入', 1, ?)"_s,
                     {QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
            state.ResumeTiming();
        }
        page.enter();
        QCoreApplication::processEvents();
    }
}

// Clearing every sale as an initialisation would, rolled back: with the triggers every deleted line
// also lowers its day's figures.
void clearAllSales(benchmark::State& state, bool keptFigures)
{
    sqlite3* raw = largeShop().raw;
    for (auto _ : state) {
        sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
        if (!keptFigures)
            sqlite3_exec(raw, "drop trigger trg_saleentry_delete; drop trigger trg_sale_delete", nullptr,
                         nullptr, nullptr);
        sqlite3_exec(raw, "delete from t_saleentry; delete from t_sale", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "rollback", nullptr, nullptr, nullptr);
    }
}

void registerAll()
{
    using S = benchmark::State;
    const std::optional<statistics::DateRange> none;
    const QVariantList yearBounds{yearFrom, yearEnd};
    // Each case is registered for two rounds; a program case and its floor follow each other.
    std::vector<std::pair<std::string, std::function<void(S&)>>> cases;
    auto add = [&cases](const char* name, std::function<void(S&)> run) { cases.emplace_back(name, run); };
    const QString inYear = u"where fdate>=? and fdate<?"_s;

    // 销售统计 for one year and 查询全部.
    add("GoodsYear/ours", [=](S& s) { runOurs(s, [=] { return statistics::goodsSales(wholeYear); }); });
    add("GoodsYear/page_with_totals",
        [=](S& s) { runShown(s, makeGoodsSalesPage, [=] { return statistics::goodsSales(wholeYear); }); });
    add("GoodsYear/raw_same",
        [=](S& s) { runRawQuery(s, [=] { return statistics::goodsSales(wholeYear); }); });
    add("GoodsYear/raw_as_written", [=](S& s) { runRaw(s, goodsAsWritten(goodsSums, inYear), yearBounds); });
    add("GoodsAll/ours", [=](S& s) { runOurs(s, [=] { return statistics::goodsSales(none); }); });
    add("GoodsAll/page_with_totals",
        [=](S& s) { runShown(s, makeGoodsSalesPage, [=] { return statistics::goodsSales(none); }); });
    add("GoodsAll/raw_same", [=](S& s) { runRawQuery(s, [=] { return statistics::goodsSales(none); }); });
    add("GoodsAll/raw_as_written", [=](S& s) { runRaw(s, goodsAsWritten(goodsSums, {}), {}); });
    // 退货统计.
    add("ReturnsYear/ours", [=](S& s) { runOurs(s, [=] { return statistics::goodsReturns(wholeYear); }); });
    add("ReturnsYear/page_with_totals", [=](S& s) {
        runShown(s, makeGoodsReturnsPage, [=] { return statistics::goodsReturns(wholeYear); });
    });
    add("ReturnsYear/raw_same",
        [=](S& s) { runRawQuery(s, [=] { return statistics::goodsReturns(wholeYear); }); });
    add("ReturnsYear/raw_as_written", [=](S& s) {
        runRaw(s, goodsAsWritten(returnSums, u"where fnumber like '%TH%' and fdate>=? and fdate<?"_s),
               yearBounds);
    });
    add("ReturnsAll/ours", [=](S& s) { runOurs(s, [=] { return statistics::goodsReturns(none); }); });
    add("ReturnsAll/raw_same", [=](S& s) { runRawQuery(s, [=] { return statistics::goodsReturns(none); }); });
    add("ReturnsAll/raw_as_written",
        [=](S& s) { runRaw(s, goodsAsWritten(returnSums, u"where fnumber like '%TH%'"_s), {}); });
    // 业绩统计.
    add("StaffYear/ours", [=](S& s) { runOurs(s, [=] { return statistics::staffSales(wholeYear); }); });
    add("StaffYear/raw_same",
        [=](S& s) { runRawQuery(s, [=] { return statistics::staffSales(wholeYear); }); });
    add("StaffYear/raw_as_written", [=](S& s) {
        runRaw(s,
               u"select fworker, sum(fqty), sum(famt), sum(fcostamt), sum(flirun) from view_saleworker "
               "where fdate>=? and fdate<? group by fworker"_s,
               yearBounds);
    });
    add("StaffAll/ours", [=](S& s) { runOurs(s, [=] { return statistics::staffSales(none); }); });
    add("StaffAll/raw_same", [=](S& s) { runRawQuery(s, [=] { return statistics::staffSales(none); }); });
    add("StaffAll/raw_as_written", [=](S& s) {
        runRaw(s,
               u"select fworker, sum(fqty), sum(famt), sum(fcostamt), sum(flirun) from view_saleworker "
               "group by fworker"_s,
               {});
    });
    // 按日统计, its 查询全部 and the drill-down into a day's documents.
    add("DayYear/ours", [=](S& s) { runOurs(s, [=] { return statistics::daySummary(wholeYear); }); });
    add("DayYear/raw_lines", [=](S& s) {
        runRaw(s, linesBy(u"substr(s.fdate,1,10)"_s, u"where s.fdate>=? and s.fdate<?"_s), yearBounds);
    });
    add("DayAll/ours", [=](S& s) { runOurs(s, [=] { return statistics::daySummary(none); }); });
    add("DayAll/raw_lines", [=](S& s) { runRaw(s, linesBy(u"substr(s.fdate,1,10)"_s, {}), {}); });
    add("DayDocuments/ours", [=](S& s) { runOurs(s, [=] { return statistics::dayDocuments(day); }); });
    add("DayDocuments/raw_same",
        [=](S& s) { runRawQuery(s, [=] { return statistics::dayDocuments(day); }); });
    // 按月统计 and its drill-down into the days of a month.
    add("MonthYear/ours", [=](S& s) { runOurs(s, [=] { return statistics::monthSummary(year); }); });
    add("MonthYear/raw_lines", [=](S& s) {
        runRaw(s, linesBy(u"substr(s.fdate,6,2)"_s, u"where s.fdate>=? and s.fdate<?"_s), yearBounds);
    });
    add("MonthDays/ours", [=](S& s) { runOurs(s, [=] { return statistics::monthDays(year, 3); }); });
    add("MonthDays/raw_lines", [=](S& s) {
        runRaw(s, linesBy(u"substr(s.fdate,1,10)"_s, u"where s.fdate>=? and s.fdate<?"_s),
               {u"%1-03-01"_s.arg(year), u"%1-04-01"_s.arg(year)});
    });
    // 按年统计 (five years) and its drill-down into the months of a year.
    add("Years/ours", [=](S& s) { runOurs(s, [] { return statistics::yearSummary(); }); });
    add("Years/raw_lines", [=](S& s) { runRaw(s, linesBy(u"substr(s.fdate,1,4)"_s, {}), {}); });
    // 店面利润: the rebuild over five years with the yearly summary, and the months of a year.
    add("ProfitPage/ours_ledger_changed", [](S& s) { openProfitPage(s, true); });
    add("ProfitPage/ours_unchanged", [](S& s) { openProfitPage(s, false); });
    add("ProfitRebuild/raw_one_pass", [](S& s) { rebuildRaw(s); });
    add("ProfitMonths/ours", [=](S& s) { runOurs(s, [=] { return storeprofit::months(year); }); });
    add("ProfitMonths/raw_same", [=](S& s) { runRawQuery(s, [=] { return storeprofit::months(year); }); });
    add("ClearAllSales/kept_figures", [](S& s) { clearAllSales(s, true); });
    add("ClearAllSales/raw_without_triggers", [](S& s) { clearAllSales(s, false); });
    for (int round = 1; round <= 2; ++round)
        for (const auto& [name, run] : cases)
            benchmark::RegisterBenchmark((name + "/round" + std::to_string(round)).c_str(),
                                         [run](S& state) { run(state); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
