// One counter of a shop, posting sales, returns, deliveries, top-ups and stored-value payments for a
// while, as fast as it can, against the database the concurrency test gives it. Every document it
// posted is written to stdout only after its transaction committed, one line each:
//   S <number> <member> <item>:<quantity>,…   a sale (member 3 pays from stored value, member 2 on credit)
//   R <number> <member> <item>:<quantity>     a return (negative quantity)
//   D <memo> <item>:<quantity>                a delivery
//   T <memo> <member> <amount>                a top-up
// A refusal (no stock, too little stored value) is normal; a database failure is written as "F <text>" and
// ends the child with status 1.
//
// counter_child DATABASE COUNTER SECONDS SEED   (DATABASE: a file path or a postgresql:// URL)

#include "db/connection.h"
#include "db/query.h"
#include "goods/purchasing.h"
#include "members/stored_value.h"
#include "pos/cart.h"
#include "pos/checkout.h"
#include "pos/returns.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString supplier = u"供货商甲"_s;

void claim(const QString& line)
{
    std::fputs(qPrintable(line + u"\n"_s), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& text)
{
    claim(u"F "_s + QString(text).replace(u'\n', u' '));
    std::exit(1);
}

void check(const Outcome& outcome)
{
    if (outcome.failed)
        fail(outcome.message);
}

QString linesText(const db::Table& lines, const QString& itemColumn, const QString& quantityColumn)
{
    QStringList parts;
    for (int row = 0; row < lines.rowCount(); ++row)
        parts << lines.value(row, itemColumn).toString() + u":"_s +
                     lines.value(row, quantityColumn).toString();
    return parts.join(u',');
}

class Counter
{
public:
    Counter(int counter, quint32 seed) : m_counter(counter), m_seed(seed), m_random(seed) {}

    void sale()
    {
        const qint64 memberId = 1 + m_random.bounded(3);
        const std::optional<cart::SaleMember> member = cart::memberById(memberId);
        if (!member)
            fail(u"no member"_s);
        const int lines = 1 + m_random.bounded(3);
        for (int i = 0; i < lines; ++i)
            check(cart::addItem({}, *member, item(), QDate::currentDate(), cart::Rules{true, true}));
        const db::Table cartLines = cart::lines();
        if (cartLines.rowCount() == 0)
            return;
        const QString items = linesText(cartLines, u"fitemid"_s, u"fqty"_s);
        checkout::Sale sale{checkout::freeDocumentNumber(u"XS"_s, QDateTime::currentDateTime()), memberId,
                            QDate::currentDate(), worker(), memberId == 2};
        checkout::Posted posted;
        const Outcome outcome =
            checkout::postSale(sale, checkout::Rules{memberId == 3, u"10"_s, false, true}, &posted);
        check(outcome);
        if (!outcome.ok) {
            check(cart::clear());
            return;
        }
        claim(u"S %1 %2 %3"_s.arg(posted.number).arg(memberId).arg(items));
    }

    void giveBack()
    {
        const QString number = returns::newReturnNumber(QDateTime::currentDateTime());
        check(returns::addItem(number, item()));
        const QString items = linesText(returns::lines(), u"fitemid"_s, u"fqty"_s);
        QString posted;
        const Outcome outcome =
            returns::post({number, 1, u"会员"_s, 1, QDate::currentDate(), worker()}, &posted);
        check(outcome);
        if (!outcome.ok)
            fail(outcome.message);
        claim(u"R %1 1 %2"_s.arg(posted, items));
    }

    void deliver()
    {
        check(purchasing::addChosenLine(item()));
        const QString items = linesText(
            db::select(u"select fitemid, fitemqty from t_temp_in where fcounter=?"_s, {db::counter()}),
            u"fitemid"_s, u"fitemqty"_s);
        const QString memo = nextMemo();
        check(purchasing::saveDelivery(
            {purchasing::batchNumber(QDateTime::currentDateTime()), supplier, QDate::currentDate(), memo}));
        claim(u"D %1 %2"_s.arg(memo, items));
    }

    void topUp()
    {
        const qint64 memberId = 1 + m_random.bounded(3);
        const double amount = 1 + m_random.bounded(20);
        const QString memo = nextMemo();
        const Outcome outcome = storedvalue::recordTopUp({memberId, amount, QDate::currentDate(), memo});
        check(outcome);
        if (!outcome.ok)
            fail(outcome.message);
        claim(u"T %1 %2 %3"_s.arg(memo).arg(memberId).arg(amount));
    }

    void run(qint64 milliseconds)
    {
        // A till that was stopped mid-sale starts with what it had entered; this one puts it away.
        check(cart::clear());
        check(returns::reset());
        purchasing::clearDelivery();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            const int action = m_random.bounded(10);
            if (action < 5)
                sale();
            else if (action < 7)
                giveBack();
            else if (action < 8)
                deliver();
            else
                topUp();
        }
    }

private:
    qint64 item() { return 1 + m_random.bounded(5); }
    QString worker() const { return u"收银员%1"_s.arg(m_counter); }
    // A counter started again after a kill keeps counting its memos apart by its seed.
    QString nextMemo() { return u"c%1-%2-%3"_s.arg(m_counter).arg(m_seed).arg(++m_sequence); }

    int m_counter;
    quint32 m_seed;
    QRandomGenerator m_random;
    int m_sequence = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5)
        fail(u"usage: counter_child DATABASE COUNTER SECONDS SEED"_s);
    db::Location location;
    if (arguments.at(1).startsWith(u"postgresql://"_s))
        location.url = arguments.at(1);
    else
        location.file = arguments.at(1);
    location.counter = arguments.at(2).toInt();
    QString error;
    if (!db::open(location, &error))
        fail(error);
    try {
        Counter(location.counter, arguments.at(4).toUInt()).run(qRound64(arguments.at(3).toDouble() * 1000));
    } catch (const db::Error& e) {
        fail(e.message());
    }
    db::close();
    return 0;
}
