// Several counters posting 30-line sales continuously on one PostgreSQL database: the latency of each
// posting (median and 99th percentile) and the postings per second of all counters together, for one
// counter alone and for four at once. The benchmark starts a throw-away cluster of its own with
// scripts/pg-cluster (default durability) and stops it at the end.
//
//   bench_counters [SECONDS]          (default 20 seconds per run)
//
// Each counter is a child process (this program with --counter) with its own connection; it fills its
// cart with 30 lines and posts it, over and over, and reports each posting's time in microseconds.

#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "pos/cart.h"
#include "pos/checkout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int linesPerSale = 30;
constexpr int items = 3000;

int childMain(const QString& url, int counter, double seconds)
{
    db::Location location;
    location.url = url;
    location.counter = counter;
    QString error;
    if (!db::open(location, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Each counter serves a customer of its own, as tills do.
    const std::optional<cart::SaleMember> member = cart::memberById(counter);
    const checkout::Rules rules{false, u"10"_s, false, true};
    QRandomGenerator random(static_cast<quint32>(counter));
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < seconds * 1000) {
        // Goods picked at random from the catalogue: counters now and then sell the same item at once. A
        // cashier scans a line every second or two; scanned here as fast as the machine goes, thirty lines
        // each waiting for the disk would crowd out the postings measured, so they land together.
        db::Transaction scanning;
        for (int line = 0; line < linesPerSale; ++line)
            cart::addItem({}, *member, 1 + random.bounded(items), QDate::currentDate(),
                          cart::Rules{false, false});
        scanning.commit();
        QElapsedTimer posting;
        posting.start();
        const Outcome outcome =
            checkout::postSale({checkout::freeDocumentNumber(u"XS"_s, QDateTime::currentDateTime()),
                                member->id, QDate::currentDate(), u"收银员%1"_s.arg(counter), false},
                               rules);
        const qint64 micros = posting.nsecsElapsed() / 1000;
        if (!outcome.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(micros));
    }
    db::close();
    return 0;
}

QString runScript(const QStringList& arguments)
{
    QProcess script;
    script.start(u"bash"_s, QStringList{QStringLiteral(CQ_SOURCE_DIR "/scripts/pg-cluster")} + arguments);
    script.waitForFinished(120000);
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed().split(u'\n').last();
}

struct Figures
{
    double median = 0;
    double p99 = 0;
    double perSecond = 0;
    qsizetype postings = 0;
};

Figures measure(const QString& url, int counters, double seconds)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (int c = 1; c <= counters; ++c) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {u"--counter"_s, QString::number(c), url, QString::number(seconds)});
        children.push_back(std::move(child));
    }
    std::vector<double> latencies;
    for (auto& child : children) {
        child->waitForFinished(static_cast<int>(seconds * 1000) + 120000);
        for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                latencies.push_back(line.toDouble() / 1000.0);
    }
    Figures figures;
    figures.postings = static_cast<qsizetype>(latencies.size());
    if (latencies.empty())
        return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.median = latencies[latencies.size() / 2];
    figures.p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    figures.perSecond = static_cast<double>(latencies.size()) / seconds;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == u"--counter"_s)
        return childMain(arguments.at(3), arguments.at(2).toInt(), arguments.at(4).toDouble());
    const double seconds = arguments.size() > 1 ? arguments.at(1).toDouble() : 20;

    // The server may run as another user (under root), so its folder is one the script makes itself.
    const QString clusterDir =
        QDir::temp().filePath(u"bench-counters-%1"_s.arg(QCoreApplication::applicationPid()));
    const QString url = runScript({u"start"_s, clusterDir});
    QString error;
    if (!db::open(db::Location{{}, url}, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(url), qPrintable(error));
        runScript({u"stop"_s, clusterDir});
        return 1;
    }
    db::exec(u"update t_viptype set fzhekou=1, fjifen=0 where fid=1"_s);
    for (int m = 1; m <= 4; ++m)
        db::exec(u"insert into t_vip(fid,fnumber,fname,flevelid) values (?,?,'会员',1)"_s,
                 {m, u"V%1"_s.arg(m)});
    db::Transaction seeding;
    for (int i = 1; i <= items; ++i)
        db::exec(u"insert into t_item(fid,fnumber,fname,fitemtypeid,finprice,fsaleprice,fqty,fifda,fifji) "
                 u"values (?,?,?,1,2,?,1000000,1,1)"_s,
                 {i, u"B%1"_s.arg(i), u"商品%1"_s.arg(i), 1 + i % 20});
    seeding.commit();
    db::close();

    std::printf("30-line sales on PostgreSQL, %g s per run\n", seconds);
    std::printf("%-10s %10s %12s %12s %14s\n", "counters", "postings", "median ms", "p99 ms", "postings/s");
    for (const int counters : {1, 4}) {
        const Figures f = measure(url, counters, seconds);
        std::printf("%-10d %10lld %12.1f %12.1f %14.1f\n", counters, static_cast<long long>(f.postings),
                    f.median, f.p99, f.perSecond);
        std::fflush(stdout);
    }
    runScript({u"stop"_s, clusterDir});
    return 0;
}
