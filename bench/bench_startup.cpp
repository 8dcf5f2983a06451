// Time from launching the program to its login window painted, as the operator waits for it: every
// start is the first one of a fresh process (this program runs itself once per start), on a new folder
// (the database is created) and on a folder whose database already exists. Beside it the floor: a fresh
// process showing one bare window in the same style. Each start reports its own peak memory; the pair
// runs twice in turn (A B A B).
#include "app/login_window.h"
#include "app/window_set.h"
#include "list_bench.h"
#include "support/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

const char* const startFlag = "--start-once";
const char* const bareFlag = "--bare-once";

// Wall milliseconds since main(), peak memory and the process's CPU milliseconds so far.
void report(const QElapsedTimer& sinceMain)
{
    std::printf("%.3f %.1f %.3f\n", static_cast<double>(sinceMain.nsecsElapsed()) / 1e6,
                peakMemoryMegabytes(), 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
}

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
    report(sinceMain);
    delete windows;
    return 0;
}

// The floor: a fresh process showing one empty window of the login window's size in the same style.
int bareOnce(int argc, char** argv, const QElapsedTimer& sinceMain)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(u"Fusion"_s);
    QWidget window;
    window.resize(420, 300);
    window.show();
    PaintWatch watch(&window);
    watch.waitPainted();
    report(sinceMain);
    return 0;
}

// Runs this program once to start in the folder; the child's own figure is the iteration's time, the
// whole process (exec, loading the libraries, exit) is counted beside it.
void startInFreshProcess(benchmark::State& state, bool existing, const char* flag = startFlag)
{
    double processTotal = 0;
    double peak = 0;
    double cpu = 0;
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
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(flag), dir.path()});
        child.waitForFinished(-1);
        processTotal += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        bool ok = false;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        const double milliseconds = figures.value(0).toDouble(&ok);
        peak = std::max(peak, figures.value(1).toDouble());
        cpu += figures.value(2).toDouble();
        if (!ok || child.exitCode() != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    state.counters["process_ms"] = processTotal / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
    state.counters["child_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void startOnNewFolder(benchmark::State& state)
{
    startInFreshProcess(state, false);
}

void startOnExistingDatabase(benchmark::State& state)
{
    startInFreshProcess(state, true);
}

void bareWindow(benchmark::State& state)
{
    startInFreshProcess(state, false, bareFlag);
}

} // namespace

BENCHMARK(startOnNewFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(startOnExistingDatabase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(bareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(startOnExistingDatabase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(bareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc >= 3 && std::strcmp(argv[1], startFlag) == 0)
        return startOnce(argc, argv, sinceMain);
    if (argc >= 3 && std::strcmp(argv[1], bareFlag) == 0)
        return bareOnce(argc, argv, sinceMain);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
