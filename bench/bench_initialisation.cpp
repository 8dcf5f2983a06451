// "系统初始化" with "销售记录，礼品赠送记录" ticked on the large generated shop (2,000,000 sale lines): the
// program's clearing (the four deletes with the kept day figures cleared as one set, in one transaction)
// beside the bare deletes of the same tables with no trigger on them, on SQLite's C interface. Each
// iteration starts from a fresh copy of the generated shop, which is not timed.
//
//   build/bench/bench_initialisation
#include "admin/initialisation.h"
#include "db/connection.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const int salesGroup = 2;

// The generated shop, kept closed beside the working copy every iteration starts from.
struct LargeShop
{
    TempStore store;
    QString generated;

    LargeShop()
    {
        shopgen::generateTelling();
        db::close();
        generated = QDir(store.folder()).filePath(u"generated.db"_s);
        QFile::copy(store.databasePath(), generated);
    }

    // A fresh working copy; the store connection opened on it when asked for.
    void renew(bool open)
    {
        db::close();
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(store.databasePath() + suffix);
        QFile::copy(generated, store.databasePath());
        QString error;
        if (open && !db::open(store.databasePath(), &error))
            std::fprintf(stderr, "cannot open the shop: %s\n", qPrintable(error));
    }
};

std::unique_ptr<LargeShop> theShop;

LargeShop& largeShop()
{
    if (!theShop)
        theShop = std::make_unique<LargeShop>();
    return *theShop;
}

void BM_ClearSales(benchmark::State& state)
{
    LargeShop& shop = largeShop();
    for (auto _ : state) {
        state.PauseTiming();
        shop.renew(true);
        state.ResumeTiming();
        initialisation::clear({salesGroup});
    }
}

void BM_ClearSales_bare(benchmark::State& state)
{
    LargeShop& shop = largeShop();
    for (auto _ : state) {
        state.PauseTiming();
        shop.renew(false);
        sqlite3* handle = nullptr;
        sqlite3_open(QFile::encodeName(shop.store.databasePath()).constData(), &handle);
        sqlite3_exec(
            handle,
            "PRAGMA synchronous=FULL; DROP TRIGGER trg_saleentry_insert; DROP TRIGGER trg_saleentry_delete; "
            "DROP TRIGGER trg_saleentry_update; DROP TRIGGER trg_sale_insert; DROP TRIGGER trg_sale_delete; "
            "DROP TRIGGER trg_sale_update",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(handle,
                     "BEGIN; DELETE FROM t_sale; DELETE FROM t_saleentry; DELETE FROM t_gift; "
                     "DELETE FROM t_giftentry; COMMIT",
                     nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(handle);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ClearSales)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClearSales_bare)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theShop.reset();
    return 0;
}
