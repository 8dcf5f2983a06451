#include "db/query.h"
#include "db/transaction.h"
#include "list_bench.h"
#include "members/member_chooser.h"
#include "members/members_page.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int memberCount = 50000;

// A store with 50,000 members over a few levels, with Chinese names, phone numbers, dates and notes.
struct MemberStore
{
    TempStore store;

    MemberStore()
    {
        const QStringList surnames = {u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"赵"_s, u"黄"_s};
        const QStringList given = {u"伟"_s, u"芳"_s, u"娜"_s, u"敏"_s, u"静"_s,
                                   u"丽"_s, u"强"_s, u"磊"_s, u"洋"_s};
        db::Transaction transaction;
        db::exec(
            u"insert into t_viptype (fname, fjifen, fzhekou) values ('银卡', 500, 0.95), ('金卡', 2000, 0.9)"_s);
        for (int i = 0; i < memberCount; ++i) {
            db::exec(u"insert into t_vip (fnumber, fname, flevelid, fvalue, fallamt, famtcount, fczamt, "
                     u"fsex, ftell, "
                     "fadd, fdate, fshengri, fmemo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                     {u"VIP%1"_s.arg(i, 6, 10, QChar(u'0')),
                      surnames.at(i % surnames.size()) + given.at(i % given.size()) +
                          given.at(i / 7 % given.size()),
                      1 + i % 3, double(i % 3000), (i % 997) * 12.5, i % 40, (i % 13) * 50.0,
                      i % 2 ? u"男性"_s : u"女性"_s, u"139%1"_s.arg(10000000 + i),
                      u"幸福路%1号"_s.arg(i % 500),
                      u"2010-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
                      u"1980-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
                      i % 11 == 0 ? QVariant(u"老顾客"_s) : QVariant()});
        }
        transaction.commit();
    }
};

// Goes before the application object does (main resets it), so the program ends cleanly.
std::unique_ptr<MemberStore> theStore;

MemberStore& memberStore()
{
    if (!theStore)
        theStore = std::make_unique<MemberStore>();
    return *theStore;
}

// Shows a list's window and, each round, reads its list afresh and waits until the rows are painted and
// the footer has its totals.
void timeShownList(benchmark::State& state, QWidget* window, DataGrid* grid,
                   const std::function<void()>& action)
{
    window->resize(1000, 600);
    window->show();
    PaintWatch watch(grid->view()->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        grid->setTable({}); // the next search reads afresh rather than refreshing
        QCoreApplication::processEvents();
        state.ResumeTiming();
        action();
        watch.waitPainted();
        // The footer's totals follow the first screen at once and hold the window until they are in.
        if (grid->footerVisible())
            benchmark::DoNotOptimize(grid->footerTexts());
    }
    state.counters["rows"] = grid->rowCount();
}

// The member tab's "查询": an empty text lists every member, a card-number part a few hundred.
void BM_MemberTabSearch(benchmark::State& state, const QString& text)
{
    memberStore();
    MembersPage page;
    page.findChild<QLineEdit*>(u"Edit7"_s)->setText(text);
    timeShownList(state, &page, page.grid(), [&page] { page.search(); });
}

void BM_ChooserSearch(benchmark::State& state, const QString& text)
{
    memberStore();
    MemberChooser chooser;
    chooser.findChild<QLineEdit*>(u"SearchText"_s)->setText(text);
    timeShownList(state, &chooser, chooser.grid(), [&chooser] { chooser.search(); });
}

void BM_ChooserAll(benchmark::State& state)
{
    memberStore();
    MemberChooser chooser;
    timeShownList(state, &chooser, chooser.grid(), [&chooser] { chooser.showAll(); });
}

// The member tab's statement stepped through SQLite's C interface on its own connection, every column
// of every row read and nothing kept: the floor under the lists above.
void BM_MemberQuery(benchmark::State& state)
{
    RawSqlite raw(memberStore().store.databasePath());
    const db::Query query = members::searchMembers(members::SearchField::CardNumber, QString());
    qint64 rows = 0;
    for (auto _ : state)
        rows = raw.run(query.sql, query.params);
    state.counters["rows"] = static_cast<double>(rows);
}

} // namespace

BENCHMARK(BM_MemberQuery)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_MemberTabSearch, all, QString())
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_MemberTabSearch, card_part, u"123"_s)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ChooserSearch, all, QString())
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ChooserSearch, card_part, u"123"_s)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChooserAll)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theStore.reset();
    return 0;
}
