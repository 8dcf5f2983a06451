#include "app/window_set.h"
#include "db/connection.h"
#include "db/query.h"
#include "list_bench.h"
#include "pos/cart.h"
#include "pos/checkout.h"
#include "pos/sale_page.h"
#include "posting_statements.h"
#include "session/store_settings.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The shared large shop: 100,000 items, 50,000 members, five years of sales with 2,000,000 lines.
struct LargeShop
{
    TempStore store;
    QStringList messagesShown;

    LargeShop()
    {
        shopgen::generateTelling();
        StoreSettings settings = StoreSettings::load();
        settings.fifsale = u"False"_s;
        settings.fifprint = u"False"_s;
        StoreSettings::setCurrent(settings);
        // A box would stop the run; any that comes up is counted as a failure instead.
        messages::setResponder([this](messages::Kind, const QString& text) {
            messagesShown << text;
            return true;
        });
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

// Thirty different goods spread over the catalogue, by number.
QString itemNumber(int line)
{
    return u"SP%1"_s.arg(1 + line * 3331, 6, 10, QChar(u'0'));
}

// Enter in "商品编号或条码：" with 29 lines in the cart: the 30th line is priced, written, and the grid and
// the totals are read again and painted on the shown page, in the program's own look. Between two scans
// the cashier's F8 takes the 30th line out again, so that every scan changes the totals the page shows.
void BM_ScanInto30LineCart(benchmark::State& state)
{
    LargeShop& shop = largeShop();
    SalePage page;
    page.newSale();
    auto* card = page.findChild<QLineEdit*>(u"Edit1"_s);
    auto* entry = page.findChild<QLineEdit*>(u"Edit2"_s);
    auto* grid = page.findChild<DataGrid*>(u"DBGridEh1"_s);
    auto* amountDue = page.findChild<QLabel*>(u"LEDFontNum1"_s);
    card->setText(u"VIP000123"_s);
    QTest::keyClick(card, Qt::Key_Return);
    for (int line = 0; line < 29; ++line) {
        entry->setText(itemNumber(line));
        QTest::keyClick(entry, Qt::Key_Return);
    }
    entry->setText(itemNumber(29));
    page.resize(1000, 700);
    page.show();
    PaintWatch watch(grid->view()->viewport());
    watch.waitPainted();
    const QString amountOf29 = amountDue->text();
    for (auto _ : state) {
        QTest::keyClick(entry, Qt::Key_Return);
        watch.waitPainted();
        state.PauseTiming();
        if (grid->rowCount() != 30 || amountDue->text() == amountOf29 || !shop.messagesShown.isEmpty()) {
            state.SkipWithError("the scan did not add the 30th line to the cart and its totals");
            break;
        }
        page.pressFunctionKey(Qt::Key_F8);
        watch.waitPainted();
        if (grid->rowCount() != 29 || amountDue->text() != amountOf29) {
            state.SkipWithError("F8 did not take the 30th line out again");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = 30;
}

// Thirty lines scanned into the cart under a sale number of their own, which is returned.
QString scanThirtyLines(const cart::SaleMember& member, const QDate& day)
{
    static int sequence = 0;
    const QString number = u"XB%1"_s.arg(++sequence, 12, 10, QChar(u'0'));
    for (int line = 0; line < 30; ++line)
        cart::scan(number, member, itemNumber(line), day, cart::Rules{false, false});
    return number;
}

// "确定" in the checkout with 30 lines: header, lines, member, stock in one statement and the emptied cart,
// in one transaction.
void BM_Post30LineSale(benchmark::State& state)
{
    LargeShop& shop = largeShop();
    const cart::SaleMember member = *cart::memberByCard(u"VIP000321"_s);
    const checkout::Rules rules = checkout::Rules::fromSettings();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = scanThirtyLines(member, today);
        state.ResumeTiming();
        const Outcome outcome = checkout::postSale({number, member.id, today, u"管理员"_s, false}, rules);
        if (!outcome.ok || !shop.messagesShown.isEmpty()) {
            state.SkipWithError("the sale was not posted");
            break;
        }
    }
}

// The same posting straight through SQLite's C interface on a connection of its own set up as the
// program's, with the same values in one synced transaction: the floor under "确定". Each statement is
// prepared once, or (as the program's driver does) again every time it runs.
class RawPosting
{
public:
    RawPosting(const QString& path, bool prepareEachTime)
        : m_db(openRaw(path)), m_prepareEachTime(prepareEachTime)
    {
        sqlite3_busy_timeout(m_db, 20000);
    }
    ~RawPosting()
    {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    RawPosting(const RawPosting&) = delete;
    RawPosting& operator=(const RawPosting&) = delete;

    // Runs a statement (prepared the first time) and returns its first row's numbers.
    QList<double> run(const QString& sql, const QVariantList& values = {})
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt*& statement = m_statements[utf8];
        if (!statement && sqlite3_prepare_v2(m_db, utf8.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(statement);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            if (value.metaType().id() == QMetaType::Double)
                sqlite3_bind_double(statement, i + 1, value.toDouble());
            else if (value.metaType().id() == QMetaType::QString)
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
        QList<double> row;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << sqlite3_column_double(statement, c);
        else if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(statement);
        if (m_prepareEachTime) {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        return row;
    }

private:
    sqlite3* m_db;
    bool m_prepareEachTime;
    QHash<QByteArray, sqlite3_stmt*> m_statements;
};

void BM_Post30LineSaleRaw(benchmark::State& state)
{
    const bool prepareEachTime = state.range(0) != 0;
    LargeShop& shop = largeShop();
    const cart::SaleMember member = *cart::memberByCard(u"VIP000321"_s);
    const checkout::Rules rules = checkout::Rules::fromSettings();
    const QDate today = QDate::currentDate();
    const QString date = today.toString(u"yyyy-MM-dd"_s);
    const qint64 counter = db::counter();
    RawPosting raw(shop.store.databasePath(), prepareEachTime);
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = scanThirtyLines(member, today);
        state.ResumeTiming();
        raw.run(u"BEGIN IMMEDIATE"_s);
        const QList<double> totals = raw.run(posting::sql("totals"), {counter});
        raw.run(posting::sql("count"), {counter});
        if (rules.payFromStoredValue)
            raw.run(posting::sql("paid"), {totals.at(0), member.id, totals.at(0)});
        const qint64 points =
            checkout::pointsFor(raw.run(posting::sql("points"), {counter}).at(0), rules.spendingPerPoint);
        raw.run(posting::sql("header"),
                {number, member.id, totals.at(0), totals.at(1), points, u"管理员"_s, date});
        raw.run(posting::sql("lines"), {number, counter});
        raw.run(posting::sql("member"), {points, totals.at(0), member.id});
        raw.run(posting::sql("stock"), {counter, rules.blockBelowStock ? 1 : 0});
        if (rules.upgradeLevel) {
            const QList<double> level = raw.run(posting::sql("level"), {member.id});
            const QList<double> reached = raw.run(posting::sql("reached"), {level.value(0)});
            if (!reached.isEmpty() && reached.at(1) > level.value(1))
                raw.run(posting::sql("upgrade"), {qint64(reached.at(0)), member.id});
        }
        raw.run(posting::sql("empty"), {counter});
        raw.run(u"COMMIT"_s);
        if (totals.value(0) <= 0) {
            state.SkipWithError("the raw sale had no lines");
            break;
        }
    }
}

// The same posting without the triggers that keep the sales figures per day and operator, to show what
// keeping them costs. Runs last: the triggers stay dropped for the rest of the run.
void BM_Post30LineSaleWithoutDayFigures(benchmark::State& state)
{
    largeShop();
    for (const char* trigger : {"trg_saleentry_insert", "trg_saleentry_delete", "trg_saleentry_update",
                                "trg_sale_insert", "trg_sale_delete", "trg_sale_update"})
        db::exec(u"drop trigger if exists "_s + QLatin1StringView(trigger));
    BM_Post30LineSale(state);
}

} // namespace

BENCHMARK(BM_ScanInto30LineCart)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Post30LineSale)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Post30LineSaleRaw)
    ->ArgName("prepared_each_time")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Post30LineSaleWithoutDayFigures)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theShop.reset();
    return 0;
}
