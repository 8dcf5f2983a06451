// Time from the start function to the login window shown, on a new folder (the database is created)
// and on a folder whose database already exists.
#include "app/login_window.h"
#include "app/window_set.h"
#include "support/program.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void startOnNewFolder(benchmark::State& state)
{
    MessageLog log;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        WindowSet* windows = startProgram(dir.path());
        QApplication::processEvents();
        benchmark::DoNotOptimize(windows->login()->isVisible());
        state.PauseTiming();
        delete windows;
        state.ResumeTiming();
    }
}

void startOnExistingDatabase(benchmark::State& state)
{
    MessageLog log;
    QTemporaryDir dir;
    delete startProgram(dir.path());
    for (auto _ : state) {
        WindowSet* windows = startProgram(dir.path());
        QApplication::processEvents();
        benchmark::DoNotOptimize(windows->login()->isVisible());
        state.PauseTiming();
        delete windows;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(startOnNewFolder)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(startOnExistingDatabase)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
