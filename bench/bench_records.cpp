#include "list_bench.h"
#include "pos/records_page.h"
#include "pos/sales_records.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The shared large shop: 100,000 items, 50,000 members, five years of sales with 2,000,000 lines and
// 1,000 documents today.
struct LargeShop
{
    TempStore store;
    shopgen::Summary summary;

    LargeShop()
    {
        QElapsedTimer clock;
        clock.start();
        summary = shopgen::generate();
        std::fprintf(stderr, "generated %lld documents, %lld lines (%lld today) in %.1f s\n",
                     static_cast<long long>(summary.documents), static_cast<long long>(summary.lines),
                     static_cast<long long>(summary.lastDayDocuments), clock.elapsed() / 1000.0);
    }
};

// Goes before the application object does (main resets it), so the program ends cleanly.
std::unique_ptr<LargeShop> theShop;

LargeShop& largeShop()
{
    if (!theShop)
        theShop = std::make_unique<LargeShop>();
    return *theShop;
}

// "每日明细" opened: both dates set to today, today's documents listed newest first, lines closed.
void BM_OpenRecordsPage(benchmark::State& state)
{
    largeShop();
    RecordsPage page;
    auto* grid = page.findChild<DataGrid*>(u"DBGridEh4"_s);
    page.resize(1000, 600);
    page.show();
    PaintWatch watch(grid->view()->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        grid->setTable({}); // the page opens on a list read afresh
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page.enter();
        watch.waitPainted();
        // The footer's totals follow the first screen at once and hold the window until they are in.
        if (grid->footerVisible())
            benchmark::DoNotOptimize(grid->footerTexts());
    }
    state.counters["rows"] = grid->rowCount();
}

// The statement and the reading of its rows alone.
void BM_TodaysDocumentsQuery(benchmark::State& state)
{
    largeShop();
    const QDate today = QDate::currentDate();
    int rows = 0;
    for (auto _ : state) {
        rows = db::select(records::search(records::SearchField::Number, {}, today, today)).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// Pressing a document shows its lines.
void BM_DocumentLines(benchmark::State& state)
{
    largeShop();
    const QString number = db::select(records::search(records::SearchField::Number, {}, QDate::currentDate(),
                                                      QDate::currentDate()))
                               .value(500, u"fnumber"_s)
                               .toString();
    for (auto _ : state)
        benchmark::DoNotOptimize(db::select(records::lines(number)).rowCount());
}

} // namespace

BENCHMARK(BM_OpenRecordsPage)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_TodaysDocumentsQuery)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DocumentLines)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theShop.reset();
    return 0;
}
