// Time from launching the program to its login window painted, as the operator waits for it: every
// start is the first one of a fresh process (this program runs itself once per start), on a new folder
// (the database is created) and on a folder whose database already exists.
#include "app/login_window.h"
#include "app/window_set.h"
#include "list_bench.h"
#include "support/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char* const startFlag = "--start-once";

// One start in a fresh process: from main() to the login window painted, written to stdout in
// milliseconds.
int startOnce(int argc, char** argv, const QElapsedTimer& sinceMain)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageLog log;
    WindowSet* windows = startProgram(QString::fromLocal8Bit(argv[2]));
    PaintWatch watch(windows->login());
    watch.waitPainted();
    const double elapsed = static_cast<double>(sinceMain.nsecsElapsed()) / 1e6;
    std::printf("%.3f\n", elapsed);
    delete windows;
    return 0;
}

// Runs this program once to start in the folder; the child's own figure is the iteration's time, the
// whole process (exec, loading the libraries, exit) is counted beside it.
void startInFreshProcess(benchmark::State& state, bool existing)
{
    double processTotal = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        if (existing) {
            QProcess first;
            first.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(startFlag), dir.path()});
            first.waitForFinished(-1);
        }
        QElapsedTimer clock;
        clock.start();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(startFlag), dir.path()});
        child.waitForFinished(-1);
        processTotal += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        bool ok = false;
        const double milliseconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok || child.exitCode() != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    state.counters["process_ms"] = processTotal / static_cast<double>(state.iterations());
}

void startOnNewFolder(benchmark::State& state)
{
    startInFreshProcess(state, false);
}

void startOnExistingDatabase(benchmark::State& state)
{
    startInFreshProcess(state, true);
}

} // namespace

BENCHMARK(startOnNewFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(startOnExistingDatabase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc >= 3 && std::strcmp(argv[1], startFlag) == 0)
        return startOnce(argc, argv, sinceMain);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
