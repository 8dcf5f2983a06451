/*
 * Tests the sales-records module: its search and listing queries, line lookup, document deletion
 * with its reversal of stock and member totals, and the records page driven through its buttons.
 * Books seeds a temporary store with five fixed-date documents for the query and deletion tests.
 * Desk starts the program, logs in, seeds documents dated today and yesterday, and opens the
 * records page. Helpers insert rows directly through db::exec, so headers carry totals summed from
 * their lines but item stock is never adjusted by seeding. Each test builds its own fixture, so
 * every case starts from the same stock of 10 shirts and 4 socks.
 */
#include "app/main_window.h"
#include "db/query.h"
#include "db/values.h"
#include "output/list_output_dialog.h"
#include "pos/records_page.h"
#include "pos/sales_records.h"
#include "support/fault.h"
#include "support/program.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One document line for addDocument: an item id from addItem, a quantity and an amount, both
// negative on returns.
struct Line
{
    qint64 item;
    double qty;
    double amount;
};

// Inserts each line first, then the header with the summed quantity and amount, so header totals
// match their lines while t_item stock stays as seeded. For the multi-line sale, 3+1+1 gives 5
// units and 45+25+15 gives 85.
void addDocument(const QString& number, qint64 member, const QString& date, const QString& worker,
                 double points, const QList<Line>& lines)
{
    double qty = 0;
    double amount = 0;
    for (const Line& line : lines) {
        db::exec(
            u"insert into t_saleentry (fnumber, fitemid, fysaleprice, fcostprice, fsaleprice, fqty, fzhekou, "
            "fallmoney, fifjifen, fsaleamt) values (?, ?, 0, 0, 0, ?, 1, ?, 1, 0)"_s,
            {number, line.item, line.qty, line.amount});
        qty += line.qty;
        amount += line.amount;
    }
    db::exec(u"insert into t_sale (fnumber, fcardid, fallmoney, fallqty, falljifen, fworker, fdate) "
             "values (?, ?, ?, ?, ?, ?, ?)"_s,
             {number, member, amount, qty, points, worker, date});
}

qint64 addItem(const QString& number, double qty)
{
    db::exec(u"insert into t_item (fnumber, fname, fitemtypeid, fqty) values (?, ?, 1, ?)"_s,
             {number, u"商品"_s + number, qty});
    // Takes the largest id as the new row's id, which relies on ids growing with each insert.
    return db::scalar(u"select max(fid) from t_item"_s).toLongLong();
}

// The fixed 5 and 30 in the last two columns let deleteReverses check that removal leaves those
// columns untouched.
qint64 addMember(const QString& card, double points, double spent)
{
    db::exec(u"insert into t_vip (fnumber, fname, flevelid, fvalue, fallamt, famtcount, fczamt) "
             "values (?, ?, 1, ?, ?, 5, 30)"_s,
             {card, u"会员"_s + card, points, spent});
    return db::scalar(u"select max(fid) from t_vip"_s).toLongLong();
}

// Returns the first cell as a double, so counts are compared as doubles such as 4.0; a null result
// gives 0.
double valueOf(const QString& sql, const QVariantList& params = {})
{
    return db::scalar(sql, params).toDouble();
}

// Collects the fnumber column in row order, so comparisons check both membership and sort order.
QStringList numbersOf(const db::Table& table)
{
    QStringList numbers;
    for (int row = 0; row < table.rowCount(); ++row)
        numbers << table.value(row, u"fnumber"_s).toString();
    return numbers;
}

// Documents over three days for three members, two operators, sales and a return.
struct Books
{
    // Declared first because members initialise in declaration order: the store must exist before
    // the item and member inserts below run.
    TempStore store;
    qint64 shirt = addItem(u"A01"_s, 10);
    qint64 socks = addItem(u"B02"_s, 4);
    qint64 v088 = addMember(u"V088"_s, 200, 1000);
    qint64 v188 = addMember(u"V188"_s, 50, 300);
    qint64 v200 = addMember(u"V200"_s, 10, 100);

    Books()
    {
        addDocument(u"XS261210090000"_s, v088, u"2026-12-10"_s, u"管理员"_s, 3, {{shirt, 1, 30}});
        addDocument(u"XS261211090000"_s, v188, u"2026-12-11"_s, u"收银员"_s, 2, {{socks, 2, 20}});
        addDocument(u"XS261212080000"_s, v200, u"2026-12-12"_s, u"管理员"_s, 1, {{shirt, 1, 10}});
        // A return: its quantity, amount and points are negative, so reversing it takes stock down
        // and member totals up.
        addDocument(u"TH261212130000"_s, v088, u"2026-12-12"_s, u"收银员"_s, -20, {{shirt, -2, -25}});
        // The only header whose date carries a time, which shows a day's search still includes it;
        // its three lines total 5 units and 85.
        addDocument(u"XS261212100000"_s, v188, u"2026-12-12 10:00:00"_s, u"管理员"_s, 7,
                    {{shirt, 3, 45}, {socks, 1, 25}, {shirt, 1, 15}});
    }
};

// Finds a button by object name and clicks it, failing with that name when no such child exists.
void click(QWidget* root, const QString& name)
{
    auto* button = child<QAbstractButton>(root, name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

// Reads the displayed text of column 0 on each row, so checks see what the grid shows.
QStringList shownNumbers(const DataGrid* grid)
{
    QStringList numbers;
    for (int row = 0; row < grid->rowCount(); ++row)
        numbers << grid->shownText(row, 0);
    return numbers;
}

// Clicks the centre of the row's first cell, so selection goes through the view the way a user's
// click would.
void pressRow(DataGrid* grid, int shownRow)
{
    QTableView* view = grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(shownRow, 0)).center());
}

// The program on the records page over today's and yesterday's documents.
struct Desk
{
    Program program;
    RecordsPage* page = nullptr;
    qint64 shirt = 0;
    QString today = db::dateText(QDate::currentDate());
    QString yesterday = db::dateText(QDate::currentDate().addDays(-1));
    // Date digits in the form the document numbers embed, so numbers built from it fall on today.
    QString stamp = QDate::currentDate().toString(u"yyMMdd"_s);

    // Today's sale totals 39.5 over 4 units, and the same-day return takes back one sock at 9.5,
    // which leaves 30 for the day.
    Desk()
    {
        program.logInAsAdmin();
        shirt = addItem(u"A01"_s, 10);
        const qint64 socks = addItem(u"B02"_s, 4);
        const qint64 v088 = addMember(u"V088"_s, 200, 1000);
        addDocument(u"XS"_s + stamp + u"090000"_s, v088, today, u"管理员"_s, 3,
                    {{shirt, 3, 30}, {socks, 1, 9.5}});
        addDocument(u"TH"_s + stamp + u"100000"_s, v088, today, u"管理员"_s, -2, {{socks, -1, -9.5}});
        addDocument(u"XS"_s + stamp + u"080000"_s, v088, yesterday, u"管理员"_s, 1, {{shirt, 1, 10}});
        // Opens the records page from the main window, then fetches it by its page key for the
        // tests to drive.
        program.mainWindow()->runFunction(u"bsSkinButton23"_s);
        page = static_cast<RecordsPage*>(program.mainWindow()->page(u"records"_s));
    }
};

} // namespace

class SalesRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldChoice_data()
    {
        QTest::addColumn<QString>("choice");
        // The field is stored as int so the enum can travel through the data table without
        // registering it as a metatype.
        QTest::addColumn<int>("field");
        QTest::newRow("number") << u"销售单号"_s << int(records::SearchField::Number);
        QTest::newRow("card") << u"会员卡号"_s << int(records::SearchField::Card);
        QTest::newRow("worker") << u"登陆用户"_s << int(records::SearchField::Worker);
        // An unrecognised choice falls back to searching by number.
        QTest::newRow("unknown") << u"其他"_s << int(records::SearchField::Number);
    }

    void fieldChoice()
    {
        QFETCH(QString, choice);
        QFETCH(int, field);
        QCOMPARE(int(records::searchFieldOf(choice)), field);
    }

    void search_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("numbers");
        const QDate d10(2026, 12, 10);
        const QDate d11(2026, 12, 11);
        const QDate d12(2026, 12, 12);
        // The return is listed above both sales, so the order is not alphabetical by whole number.
        // The sale whose date carries 10:00:00 still falls inside the one-day range.
        QTest::newRow("one day, newest first")
            << u"销售单号"_s << QString() << d12 << d12
            << QStringList{u"TH261212130000"_s, u"XS261212100000"_s, u"XS261212080000"_s};
        // The text is trimmed and matched anywhere in the card, so V088 and V188 both match, while
        // V200's sale on the 12th lies outside the range.
        QTest::newRow("card contains 88 within dates")
            << u"会员卡号"_s << u" 88 "_s << d10 << d11
            << QStringList{u"XS261211090000"_s, u"XS261210090000"_s};
        // From and to on the same day still return that day's document.
        QTest::newRow("both ends included")
            << u"会员卡号"_s << u"V200"_s << d12 << d12 << QStringList{u"XS261212080000"_s};
        QTest::newRow("operator") << u"登陆用户"_s << u"收银"_s << d10 << d12
                                  << QStringList{u"TH261212130000"_s, u"XS261211090000"_s};
        QTest::newRow("number part") << u"销售单号"_s << u"TH"_s << d10 << d12
                                     << QStringList{u"TH261212130000"_s};
        // The percent sign is matched literally rather than as an SQL wildcard, so no number
        // matches.
        QTest::newRow("wildcards are characters") << u"销售单号"_s << u"%"_s << d10 << d12 << QStringList{};
        // A from date after the to date gives an empty list; the ends are not swapped.
        QTest::newRow("dates reversed") << u"销售单号"_s << QString() << d12 << d10 << QStringList{};
    }

    void search()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, numbers);
        Books books;
        QCOMPARE(numbersOf(db::select(records::search(records::searchFieldOf(choice), text, from, to))),
                 numbers);
    }

    void allListsEveryDocumentNewestFirst()
    {
        Books books;
        // With no filter all five headers come back, in the same order the dated searches use.
        QCOMPARE(numbersOf(db::select(records::all())),
                 (QStringList{u"TH261212130000"_s, u"XS261212100000"_s, u"XS261212080000"_s,
                              u"XS261211090000"_s, u"XS261210090000"_s}));
        const db::Table first = db::select(records::all());
        // The first row is V088's return, joined to the member's card and current points of 200.
        QCOMPARE(first.value(0, u"fvipnumber"_s).toString(), u"V088"_s);
        QCOMPARE(first.value(0, u"fvalue"_s).toDouble(), 200.0);
    }

    void linesOfOneDocument()
    {
        Books books;
        const db::Table lines = db::select(records::lines(u"XS261212100000"_s));
        QCOMPARE(lines.rowCount(), 3);
        QStringList items;
        for (int row = 0; row < lines.rowCount(); ++row)
            items << lines.value(row, u"fitemnumber"_s).toString();
        QCOMPARE(items, (QStringList{u"A01"_s, u"B02"_s, u"A01"_s}));
        // A prefix of a number finds no lines, so lines() matches the whole document number.
        QCOMPARE(db::select(records::lines(u"XS2612"_s)).rowCount(), 0);
    }

    void deleteReverses_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("shirtStock");
        QTest::addColumn<double>("socksStock");
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("spent");
        // Stock starts at 10 and 4; V088 has 200 points and 1000 spent, V188 50 and 300.
        QTest::newRow("sale of several lines")
            << u"XS261212100000"_s << 14.0 << 5.0 << u"V188"_s << 43.0 << 215.0;
        // Reversing the return subtracts its -2 units, so shirts drop from 10 to 8, while its -20
        // points and -25 spent raise V088 to 220 and 1025.
        QTest::newRow("return") << u"TH261212130000"_s << 8.0 << 4.0 << u"V088"_s << 220.0 << 1025.0;
        // One shirt back gives 11, and V088 loses 3 points and 30 spent, ending at 197 and 970.
        QTest::newRow("sale of one unit")
            << u"XS261210090000"_s << 11.0 << 4.0 << u"V088"_s << 197.0 << 970.0;
    }

    // Checks that stock gains each line's quantity back while the member loses the header's points
    // and amount. For the multi-line sale, shirts reach 10+3+1=14, socks 4+1=5, and V188 ends at
    // 50-7=43 points and 300-85=215 spent.
    void deleteReverses()
    {
        QFETCH(QString, number);
        QFETCH(double, shirtStock);
        QFETCH(double, socksStock);
        QFETCH(QString, card);
        QFETCH(double, points);
        QFETCH(double, spent);
        Books books;
        db::exec(u"insert into t_sale_she (fnumid, fvipid, fyingamt, fyuamt, fsdate) values (?, 1, 9, 9, "
                 "'2026-12-12')"_s,
                 {number});
        // Counts are taken before removal so the line check holds whatever number of lines the
        // document has.
        const double linesBefore = valueOf(u"select count(*) from t_saleentry"_s);
        const double linesOfIt = valueOf(u"select count(*) from t_saleentry where fnumber=?"_s, {number});

        const Outcome outcome = records::remove(number);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(valueOf(u"select fqty from t_item where fid=?"_s, {books.shirt}), shirtStock);
        QCOMPARE(valueOf(u"select fqty from t_item where fid=?"_s, {books.socks}), socksStock);
        const db::Table member =
            db::select(u"select fvalue, fallamt, famtcount, fczamt from t_vip where fnumber=?"_s, {card});
        // Only the named member's row is compared; famtcount and fczamt must keep their seeded 5
        // and 30.
        QCOMPARE(member.rows.first(), (QVariantList{points, spent, 5.0, 30.0}));
        QCOMPARE(valueOf(u"select count(*) from t_sale where fnumber=?"_s, {number}), 0.0);
        QCOMPARE(valueOf(u"select count(*) from t_saleentry"_s), linesBefore - linesOfIt);
        // Four of the five headers remain, so no other document was removed.
        QCOMPARE(valueOf(u"select count(*) from t_sale"_s), 4.0);
        // A receivable made for the document stays to be collected.
        QCOMPARE(valueOf(u"select count(*) from t_sale_she where fnumid=?"_s, {number}), 1.0);
    }

    void deleteUnknownIsRefused()
    {
        Books books;
        // A number with no header is refused with the no-records text, and total stock stays at
        // 10+4.
        QCOMPARE(records::remove(u"XS000000000000"_s).message, records::noRecordsText);
        QCOMPARE(valueOf(u"select sum(fqty) from t_item"_s), 14.0);
    }

    void failureHalfwayChangesNothing()
    {
        Books books;
        // The header goes last, so a refusal there must bring the stock, member and lines back.
        plantTrigger(
            u"create trigger keep_headers before delete on t_sale begin select raise(abort, 'headers kept'); "
            "end"_s);
        // The outcome reports failure and carries the database's abort text, so callers see why
        // removal stopped.
        const Outcome outcome = records::remove(u"XS261212100000"_s);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.contains(u"headers kept"_s), qPrintable(outcome.message));
        // Stock, V188's totals and the three lines are all as seeded, so the earlier steps were
        // undone together with the refused header delete.
        QCOMPARE(valueOf(u"select fqty from t_item where fid=?"_s, {books.shirt}), 10.0);
        QCOMPARE(valueOf(u"select fqty from t_item where fid=?"_s, {books.socks}), 4.0);
        QCOMPARE(db::select(u"select fvalue, fallamt from t_vip where fid=?"_s, {books.v188}).rows.first(),
                 (QVariantList{50.0, 300.0}));
        QCOMPARE(valueOf(u"select count(*) from t_saleentry where fnumber='XS261212100000'"_s), 3.0);
    }

    void pageOpensOnTodayAndDeletes()
    {
        Desk d;
        QVERIFY(d.page);
        QCOMPARE(d.page->caption(), u"商品销售明细查询"_s);
        auto* documents = child<DataGrid>(d.page, u"DBGridEh4"_s);
        auto* lines = child<DataGrid>(d.page, u"DBGridEh3"_s);
        QCOMPARE(shownNumbers(documents),
                 (QStringList{u"TH"_s + d.stamp + u"100000"_s, u"XS"_s + d.stamp + u"090000"_s}));
        // Column 4 of the footer sums today's header amounts: 39.5 from the sale and -9.5 from the
        // return give 30.00, and yesterday's sale is not listed.
        QCOMPARE(documents->footerTexts().value(4), u"30.00"_s);
        QCOMPARE(lines->rowCount(), 0);
        // No lines show until a document is picked; pressing shown row 1, the sale, loads its two
        // lines.
        pressRow(documents, 1);
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->shownText(0, 0), u"A01"_s);
        // Column 9 of the lines footer sums the line amounts, 30 + 9.5.
        QCOMPARE(lines->footerTexts().value(9), u"39.50"_s);
        screenshot(d.program.mainWindow(), u"records-page"_s);

        // A search closes the lines again.
        click(d.page, u"SpeedButton99"_s);
        // This button lists all three documents, yesterday's included.
        QCOMPARE(documents->rowCount(), 3);
        QCOMPARE(lines->rowCount(), 0);
        child<QComboBox>(d.page, u"ComboBox1"_s)->setCurrentText(u"销售单号"_s);
        child<QLineEdit>(d.page, u"Edit6"_s)->setText(u"XS"_s);
        // The number search keeps today's date range, so yesterday's XS sale is excluded, and the
        // return does not contain XS.
        click(d.page, u"SpeedButton12"_s);
        QCOMPARE(shownNumbers(documents), QStringList{u"XS"_s + d.stamp + u"090000"_s});

        // "No" keeps the document; "Yes" deletes it and puts its three shirts back.
        d.program.log().answers = {false, true};
        // The first answer, no, leaves all three headers in place.
        click(d.page, u"SpeedButton15"_s);
        QCOMPARE(valueOf(u"select count(*) from t_sale"_s), 3.0);
        click(d.page, u"SpeedButton15"_s);
        QCOMPARE(d.program.log().texts(), (QStringList{records::deleteQuestion, records::deleteQuestion}));
        QCOMPARE(valueOf(u"select count(*) from t_sale"_s), 2.0);
        // Seeding never lowered stock, so putting the sale's three shirts back raises 10 to 13.
        // The grid is reloaded with no rows left matching the search.
        QCOMPARE(valueOf(u"select fqty from t_item where fid=?"_s, {d.shirt}), 13.0);
        QCOMPARE(documents->rowCount(), 0);

        d.program.log().clear();
        // With no document shown, delete, small-receipt print and document print each show the
        // no-records message, and pressing row 0 of the empty grid adds a fourth.
        for (const QString& button : {u"SpeedButton15"_s, u"SpeedButton16"_s, u"SpeedButton118"_s})
            click(d.page, button);
        pressRow(documents, 0);
        QCOMPARE(d.program.log().texts(), QStringList(4, records::noRecordsText));
    }

    void reprintAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("small") << u"SpeedButton16"_s << u"您确定要打印小票吗?"_s;
        QTest::newRow("document") << u"SpeedButton118"_s << u"您确定要打印单据吗?"_s;
    }

    void reprintAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        Desk d;
        // Answering no stops the reprint, so the log holds only the question.
        d.program.log().answers = {false};
        click(d.page, button);
        QCOMPARE(d.program.log().texts(), QStringList{question});
    }

    void exportWritesTheList()
    {
        Desk d;
        const QString path = d.program.folder() + u"/list.xls"_s;
        QString offered;
        // Replaces the save dialog: it records the name offered and returns a path in the program
        // folder. It is reset afterwards so later code gets the normal chooser.
        setSaveFileChooser([&](const QString& name) {
            offered = name;
            return path;
        });
        click(d.page, u"SpeedButton19"_s);
        setSaveFileChooser({});
        // The offered name contains the list's title, and a non-empty file shows the export wrote
        // to the chosen path.
        QVERIFY(offered.contains(u"商品销售清单"_s));
        QVERIFY(QFile(path).size() > 0);
    }

    void generatorMakesConsistentBooks()
    {
        TempStore store;
        const QDate lastDay(2026, 12, 12);
        // The assertions below show the generated books hold 50 items, 20 members, 1003 lines and
        // 30 documents on the last day.
        const shopgen::Summary summary = shopgen::generate({50, 20, 1, 1003, 30, lastDay});
        QCOMPARE(summary.lines, 1003);
        QCOMPARE(valueOf(u"select count(*) from t_saleentry"_s), 1003.0);
        QCOMPARE(valueOf(u"select count(*) from t_sale"_s), double(summary.documents));
        QCOMPARE(valueOf(u"select count(*) from t_item"_s), 50.0);
        QCOMPARE(valueOf(u"select count(*) from t_vip"_s), 20.0);
        // Searching the last day alone and the year before it splits the documents with no overlap
        // or gap.
        QCOMPARE(db::select(records::search(records::SearchField::Number, {}, lastDay, lastDay)).rowCount(),
                 30);
        QCOMPARE(db::select(records::search(records::SearchField::Number, {}, lastDay.addYears(-1),
                                            lastDay.addDays(-1)))
                     .rowCount(),
                 int(summary.documents) - 30);
        // Every header carries the sums of its lines, and every line an existing item.
        QCOMPARE(
            valueOf(u"select count(*) from t_sale s where abs(s.fallmoney - (select sum(fallmoney) from "
                    "t_saleentry e where e.fnumber = s.fnumber)) > 1e-9 or s.fallqty <> (select sum(fqty) "
                    "from t_saleentry e where e.fnumber = s.fnumber)"_s),
            0.0);
        // A left join with a null item finds lines whose item is missing; none may exist.
        QCOMPARE(valueOf(u"select count(*) from t_saleentry e left join t_item i on i.fid = e.fitemid where "
                         "i.fid is null"_s),
                 0.0);
        // At least one return must exist, with a negative total quantity.
        QVERIFY(valueOf(u"select count(*) from t_sale where fnumber like 'TH%' and fallqty < 0"_s) > 0);
        // Numbers must be XS or TH followed by twelve digits, the shape every seeded number
        // shares.
        static const QRegularExpression numberShape(u"^(XS|TH)[0-9]{12}$"_s);
        for (const QVariantList& row : db::select(u"select fnumber from t_sale"_s).rows)
            QVERIFY2(numberShape.match(row.first().toString()).hasMatch(), qPrintable(row.first().toString()));
        // The last day's 30 documents are exactly those whose number embeds that day's date
        // digits, so numbers and dates agree.
        QCOMPARE(
            valueOf(
                u"select count(*) from t_sale where fnumber like 'XS261212%' or fnumber like 'TH261212%'"_s),
            30.0);
    }
};

QTEST_MAIN(SalesRecordsTest)
#include "tst_sales_records.moc"
