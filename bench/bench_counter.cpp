#include "app/window_set.h"
#include "db/query.h"
#include "list_bench.h"
#include "pos/cart.h"
#include "pos/checkout.h"
#include "pos/sale_page.h"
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

// "确定" in the checkout with 30 lines: header, lines, member, stock per line and the emptied cart, in
// one transaction.
void BM_Post30LineSale(benchmark::State& state)
{
    LargeShop& shop = largeShop();
    const cart::SaleMember member = *cart::memberByCard(u"VIP000321"_s);
    const checkout::Rules rules = checkout::Rules::fromSettings();
    const QDate today = QDate::currentDate();
    static int sequence = 0; // every repetition posts numbers of its own
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = u"XB%1"_s.arg(++sequence, 12, 10, QChar(u'0'));
        for (int line = 0; line < 30; ++line)
            cart::scan(number, member, itemNumber(line), today, cart::Rules{false, false});
        state.ResumeTiming();
        const Outcome outcome = checkout::postSale({number, member.id, today, u"管理员"_s, false}, rules);
        if (!outcome.ok || !shop.messagesShown.isEmpty()) {
            state.SkipWithError("the sale was not posted");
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
