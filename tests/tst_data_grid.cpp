#include "db/cursor.h"
#include "db/query.h"
#include "db/transaction.h"
#include "output/grid_report.h"
#include "output/list_output_dialog.h"
#include "pos/cart.h"
#include "pos/checkout.h"
#include "support/program.h"
#include "support/shop_generator.h"
#include "support/temp_store.h"
#include "widgets/data_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {
db::Table smallTable()
{
    db::Table t;
    t.fields = {u"fnumber"_s, u"fname"_s, u"fqty"_s, u"fallmoney"_s};
    t.kinds = {db::FieldKind::Text, db::FieldKind::Text, db::FieldKind::Floating, db::FieldKind::Floating};
    t.rows = {{u"A02"_s, u"毛巾"_s, 2.0, 10.625},
              {u"A10"_s, u"牙刷"_s, 10.0, 3.0},
              {u"A01"_s, u"香皂"_s, 1.0, QVariant()},
              {u"B01"_s, u"洗发水"_s, 3.0, 1234.5}};
    return t;
}

QStringList shownColumn(const DataGrid& grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.shownText(r, column);
    return out;
}

// A catalogue several times longer than what the grid reads when a list opens. Numbers run in a
// scrambled order so that no column is sorted already; quantities and prices repeat, some are empty.
constexpr int longListRows = 1500;

struct Catalogue
{
    TempStore store;
    explicit Catalogue(int rows = longListRows)
    {
        db::Transaction transaction;
        for (int i = 0; i < rows; ++i) {
            const int n = (i * 7919) % rows;
            db::exec(u"insert into t_item(fnumber, fname, fqty, fsaleprice, fifji) values (?,?,?,?,?)"_s,
                     {(n % 3 ? u"a%1"_s : u"B%1"_s).arg(n, 4, 10, QChar(u'0')), u"货品%1"_s.arg(n),
                      double(n % 37), n % 11 ? 0.25 * (n % 53) : 0.0, n % 2});
        }
        transaction.commit();
    }
};

const db::Query catalogueQuery{
    u"select fid, fnumber, fname, fqty, nullif(fsaleprice, 0) as fsaleprice, fifji "
    u"from t_item where fid>?"_s,
    {0}};

QList<GridColumn> catalogueColumns()
{
    return {{u"fnumber"_s, u"编号"_s},
            {u"fqty"_s, u"数量"_s, 60, {}, true},
            {u"fsaleprice"_s, u"售价"_s, 70, u"0.00"_s, true},
            {u"fifji"_s, u"积分"_s, 50}};
}

// One field of every row, in the order the grid walks them.
QVariantList walked(const DataGrid& grid, const QString& field)
{
    const int f = static_cast<int>(grid.fields().indexOf(field));
    QVariantList values;
    grid.forEachShownRow([&](const QVariantList& row) {
        values << row.value(f);
        return true;
    });
    return values;
}

// The database's order, recounted here: empty first, numbers by value, texts byte by byte.
bool before(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (a.metaType().id() == QMetaType::QString)
        return a.toString().toUtf8() < b.toString().toUtf8();
    return a.toDouble() < b.toDouble();
}

QVariantList sortedColumn(const QString& field, bool descending)
{
    QVariantList values;
    const db::Table all = db::select(catalogueQuery);
    for (int r = 0; r < all.rowCount(); ++r)
        values << all.value(r, field);
    std::stable_sort(values.begin(), values.end(), before);
    if (descending)
        std::reverse(values.begin(), values.end());
    return values;
}

void readToTheEnd(DataGrid& grid)
{
    QAbstractItemModel* model = grid.view()->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
}
} // namespace

class DataGridTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatsAndFooterSums()
    {
        DataGrid grid;
        QAbstractItemModelTester tester(grid.view()->model());
        grid.setColumns({{u"fnumber"_s, u"编号"_s},
                         {u"fname"_s, u"名称"_s},
                         {u"fqty"_s, u"数量"_s, 60, u"0"_s, true},
                         {u"fallmoney"_s, u"金额"_s, 80, u"0.00"_s, true},
                         {u"fqty"_s, u"件数"_s, 60, {}, true}});
        db::Table table = smallTable();
        table.rows[0][2] = 2.5;
        grid.setTable(table);
        QVERIFY(grid.footerVisible());
        QCOMPARE(shownColumn(grid, 3), (QStringList{u"10.63"_s, u"3.00"_s, QString(), u"1234.50"_s}));
        // A sum without a format shows plainly, as the quantity total under the cart does.
        QCOMPARE(grid.footerTexts(),
                 (QStringList{u"合    计"_s, QString(), u"17"_s, u"1248.13"_s, u"16.5"_s}));
        QCOMPARE(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), u"名称"_s);
    }

    // First click sorts descending, then the same column alternates; another column starts again
    // descending. The footer keeps its sums and the selected row stays selected.
    void titleClickSortCycle()
    {
        DataGrid grid;
        grid.setColumns({{u"fnumber"_s, u"编号"_s}, {u"fqty"_s, u"数量"_s, 60, u"0"_s, true}});
        grid.setTable(smallTable());
        grid.selectRow(3);
        const QStringList footer = grid.footerTexts();
        grid.clickTitle(1);
        QCOMPARE(shownColumn(grid, 1), (QStringList{u"10"_s, u"3"_s, u"2"_s, u"1"_s}));
        QVERIFY(grid.sortDescending());
        grid.clickTitle(1);
        QCOMPARE(shownColumn(grid, 1), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"10"_s}));
        grid.clickTitle(1);
        QCOMPARE(shownColumn(grid, 1), (QStringList{u"10"_s, u"3"_s, u"2"_s, u"1"_s}));
        grid.clickTitle(0);
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"B01"_s, u"A10"_s, u"A02"_s, u"A01"_s}));
        QCOMPARE(grid.sortColumn(), 0);
        QCOMPARE(grid.footerTexts(), footer);
        QCOMPARE(grid.currentRow(), 0); // B01 heads the list now
        QCOMPARE(grid.currentValue(u"fname"_s).toString(), u"洗发水"_s);

        // A click on the title itself runs the same cycle.
        QHeaderView* header = grid.view()->horizontalHeader();
        grid.show();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(shownColumn(grid, 1), (QStringList{u"10"_s, u"3"_s, u"2"_s, u"1"_s}));

        // Fresh rows drop the old order, as a new query does.
        grid.setTable(smallTable());
        QCOMPARE(shownColumn(grid, 0), (QStringList{u"A02"_s, u"A10"_s, u"A01"_s, u"B01"_s}));
        QCOMPARE(grid.sortColumn(), -1);
    }

    void emptyCellsSortFirstAscending()
    {
        DataGrid grid;
        grid.setColumns({{u"fallmoney"_s, u"金额"_s, 80, u"0.00"_s}});
        grid.setTable(smallTable());
        grid.clickTitle(0);
        grid.clickTitle(0);
        QCOMPARE(shownColumn(grid, 0), (QStringList{QString(), u"3.00"_s, u"10.63"_s, u"1234.50"_s}));
    }

    void ctrlFFindsTheNextMatchingRow()
    {
        MessageLog log;
        DataGrid grid;
        grid.setColumns({{u"fnumber"_s, u"编号"_s}, {u"fname"_s, u"名称"_s}});
        grid.setTable(smallTable());
        grid.show();
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        whenModal([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            field->setText(u"香皂"_s);
            QTest::keyClick(field, Qt::Key_Return);
        });
        QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(grid.currentValue(u"fnumber"_s).toString(), u"A01"_s);
        QVERIFY(log.boxes.isEmpty());
        whenModal([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            field->setText(u"不存在"_s);
            QTest::keyClick(field, Qt::Key_Return);
        });
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(grid.currentValue(u"fnumber"_s).toString(), u"A01"_s);
    }

    void emptyTextsAnywhereInTheList_data();
    void emptyTextsAnywhereInTheList();
    void longListSortsAndSumsEveryRow_data();
    void longListSortsAndSumsEveryRow();
    void aListReadWholeTotalsTheRowsItShows();
    void selectedRowSurvivesSortAndRefresh();
    void printAndExportWalkEveryRowInShownOrder();
    void yesNoCellsShowCheckMarks();
    void titleClickFarDownStartsAtTheOperatorsRow_data();
    void titleClickFarDownStartsAtTheOperatorsRow();
    void columnWidthsFitTheirTexts();
    void anOpenListLetsGoOfItsStatement_data();
    void anOpenListLetsGoOfItsStatement();
    void aListOpenWhileSalesArePostedKeepsTheLogSmall();
};

// A list the operator only looks at holds no statement (and no read snapshot) for more than a moment;
// reading on afterwards picks up where it stopped, in the order shown.
void DataGridTest::anOpenListLetsGoOfItsStatement_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::newRow("in the query's order") << -1;
    QTest::newRow("sorted by the database") << 0;
}

void DataGridTest::anOpenListLetsGoOfItsStatement()
{
    QFETCH(int, sortColumn);
    Catalogue catalogue;
    DataGrid grid;
    grid.setColumns(catalogueColumns());
    grid.setQuery(catalogueQuery);
    if (sortColumn >= 0) {
        // No row to look for again: the sorted list stays partly read.
        grid.view()->setCurrentIndex({});
        grid.clickTitle(sortColumn);
    }
    QVERIFY(grid.view()->model()->rowCount() < longListRows);
    QCOMPARE(db::Cursor::openCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(db::Cursor::openCount(), 0, 3000);

    grid.selectRow(300);
    QVERIFY(grid.view()->model()->rowCount() < longListRows);
    QTRY_COMPARE_WITH_TIMEOUT(db::Cursor::openCount(), 0, 3000);
    readToTheEnd(grid);
    QCOMPARE(grid.view()->model()->rowCount(), longListRows);
    QVariantList expected;
    if (sortColumn < 0) {
        const db::Table all = db::select(catalogueQuery);
        for (int r = 0; r < all.rowCount(); ++r)
            expected << all.value(r, u"fnumber"_s);
    } else {
        expected = sortedColumn(u"fnumber"_s, true);
    }
    QCOMPARE(walked(grid, u"fnumber"_s), expected);
}

// Sales posted one after another while a long list stays open: the write-ahead log is folded back as it
// goes instead of growing with every posting.
void DataGridTest::aListOpenWhileSalesArePostedKeepsTheLogSmall()
{
    TempStore store;
    shopgen::Size size;
    size.items = 200;
    size.members = 20;
    size.years = 1;
    size.lines = 3000;
    size.lastDayDocuments = 600;
    shopgen::generate(size);
    DataGrid grid;
    grid.setColumns({{u"fnumber"_s, u"单号"_s}, {u"fallmoney"_s, u"金额"_s, 90, u"0.00"_s, true}});
    grid.setQuery({u"select fnumber, fallmoney, fdate from view_sale order by fdate"_s});
    grid.show();
    QVERIFY(grid.view()->model()->rowCount() < grid.rowCount());
    const cart::SaleMember member = *cart::memberByCard(u"VIP000001"_s);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 1500; ++i) {
        const QString number = u"LS%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        const Outcome scanned =
            cart::scan(number, member, u"SP%1"_s.arg(i % size.items + 1, 6, 10, QLatin1Char('0')), today,
                       cart::Rules{false, false});
        QVERIFY2(scanned.ok, qPrintable(scanned.message));
        const Outcome posted =
            checkout::postSale(checkout::Sale{number, member.id, today, u"管理员"_s}, checkout::Rules{});
        QVERIFY2(posted.ok, qPrintable(posted.message));
        QCoreApplication::processEvents();
    }
    const qint64 log = QFileInfo(store.databasePath() + u"-wal"_s).size();
    QVERIFY2(log < 8 << 20, qPrintable(QString::number(log)));
}

// Empty texts and NULLs wherever they stand, read from the database and from a table in memory, show
// as empty cells and sort before every other text; the list before them or after them is unchanged.
void DataGridTest::emptyTextsAnywhereInTheList_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    const QVariant null;
    QTest::newRow("first cell empty") << QList<QVariantList>{{u""_s, u"店员"_s}, {u"001"_s, u"张三"_s}};
    QTest::newRow("last cell empty") << QList<QVariantList>{{u"001"_s, u"张三"_s}, {u"002"_s, u""_s}};
    QTest::newRow("every cell empty") << QList<QVariantList>{{u""_s, u""_s}, {u""_s, u""_s}, {u""_s, u""_s}};
    QTest::newRow("NULLs and empty texts")
        << QList<QVariantList>{{null, u""_s}, {u""_s, null}, {u"003"_s, null}};
    QTest::newRow("one row, empty") << QList<QVariantList>{{u""_s, u""_s}};
    QTest::newRow("one row, NULL") << QList<QVariantList>{{null, null}};
    QTest::newRow("one row, texts") << QList<QVariantList>{{u"001"_s, u"张三"_s}};
}

void DataGridTest::emptyTextsAnywhereInTheList()
{
    QFETCH(QList<QVariantList>, rows);
    TempStore store;
    QStringList selects;
    QVariantList params;
    db::Table table;
    table.fields = {u"fid"_s, u"fname"_s};
    table.kinds = {db::FieldKind::Text, db::FieldKind::Text};
    QStringList numbers;
    QStringList names;
    for (const QVariantList& row : std::as_const(rows)) {
        selects << u"select ? as fid, ? as fname"_s;
        params << row;
        table.rows << row;
        numbers << row.value(0).toString();
        names << row.value(1).toString();
    }
    QStringList sortedNumbers = numbers;
    std::sort(sortedNumbers.begin(), sortedNumbers.end());

    for (const bool fromDatabase : {true, false}) {
        DataGrid grid;
        QAbstractItemModelTester tester(grid.view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setColumns({{u"fid"_s, u"编号"_s}, {u"fname"_s, u"名称"_s}});
        if (fromDatabase)
            grid.setQuery({selects.join(u" union all "_s), params});
        else
            grid.setTable(table);
        QCOMPARE(grid.rowCount(), rows.size());
        QCOMPARE(shownColumn(grid, 0), numbers);
        QCOMPARE(shownColumn(grid, 1), names);
        grid.clickTitle(0);
        grid.clickTitle(0);
        QCOMPARE(shownColumn(grid, 0), sortedNumbers);
    }
}

// Sorting and sums on a list longer than the rows read so far cover every row, in the database's
// order, both while the list is partly read and once it has been read to its end.
void DataGridTest::longListSortsAndSumsEveryRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("readWhole");
    QTest::newRow("texts, partly read") << 0 << u"fnumber"_s << false;
    QTest::newRow("numbers, partly read") << 1 << u"fqty"_s << false;
    QTest::newRow("empty cells, partly read") << 2 << u"fsaleprice"_s << false;
    QTest::newRow("texts, read whole") << 0 << u"fnumber"_s << true;
    QTest::newRow("numbers, read whole") << 1 << u"fqty"_s << true;
    QTest::newRow("empty cells, read whole") << 2 << u"fsaleprice"_s << true;
}

void DataGridTest::longListSortsAndSumsEveryRow()
{
    QFETCH(int, column);
    QFETCH(QString, field);
    QFETCH(bool, readWhole);
    Catalogue catalogue;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setColumns(catalogueColumns());
    grid.setQuery(catalogueQuery);
    QVERIFY(grid.view()->model()->rowCount() < longListRows); // read as shown, not all at once
    QCOMPARE(grid.rowCount(), longListRows);
    if (readWhole)
        readToTheEnd(grid);

    grid.clickTitle(column);
    QVERIFY(grid.sortDescending());
    QCOMPARE(walked(grid, field), sortedColumn(field, true));
    grid.clickTitle(column);
    QVERIFY(!grid.sortDescending());
    QCOMPARE(walked(grid, field), sortedColumn(field, false));

    double quantities = 0;
    double prices = 0;
    const db::Table all = db::select(catalogueQuery);
    for (int r = 0; r < all.rowCount(); ++r) {
        quantities += all.value(r, u"fqty"_s).toDouble();
        prices += all.value(r, u"fsaleprice"_s).toDouble();
    }
    const QStringList footer = grid.footerTexts();
    QCOMPARE(footer.value(1), QString::number(quantities));
    QCOMPARE(footer.value(2), QString::number(prices, 'f', 2));
}

// A list read whole when it opens (a grouping, costly to run again) holds every row at once, and its
// totals are those of the rows shown even when the table has changed since: the statement is not run
// a second time for them.
void DataGridTest::aListReadWholeTotalsTheRowsItShows()
{
    Catalogue catalogue;
    double quantities = 0;
    const db::Table all = db::select(catalogueQuery);
    for (int r = 0; r < all.rowCount(); ++r)
        quantities += all.value(r, u"fqty"_s).toDouble();
    const QVariantList descending = sortedColumn(u"fqty"_s, true);
    DataGrid grid;
    grid.setColumns(catalogueColumns());
    grid.setReadWhole(true);
    grid.setQuery(catalogueQuery);
    QCOMPARE(grid.view()->model()->rowCount(), longListRows);

    db::exec(u"insert into t_item(fnumber, fname, fqty) values ('Z9999', '后来的货品', 1000)"_s);
    QCOMPARE(grid.footerTexts().value(1), QString::number(quantities));
    grid.clickTitle(1);
    QCOMPARE(walked(grid, u"fqty"_s), descending);
    QCOMPARE(grid.rowCount(), longListRows);
}

// The operator's row stays selected when a title click reorders the list and when the list is read
// again; another query starts on its first row, unsorted.
void DataGridTest::selectedRowSurvivesSortAndRefresh()
{
    Catalogue catalogue;
    DataGrid grid;
    QAbstractItemModelTester tester(grid.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setColumns(catalogueColumns());
    grid.setQuery(catalogueQuery);
    grid.selectRow(700); // beyond the first rows read
    QCOMPARE(grid.currentRow(), 700);
    const QString chosen = grid.currentValue(u"fnumber"_s).toString();
    const QVariant id = grid.currentValue(u"fid"_s);

    grid.clickTitle(0);
    QCOMPARE(grid.currentValue(u"fnumber"_s).toString(), chosen);
    QCOMPARE(grid.shownText(grid.currentRow(), 0), chosen);
    grid.clickTitle(1);
    QCOMPARE(grid.currentValue(u"fnumber"_s).toString(), chosen);

    // A refresh sees the change of the row it keeps.
    db::exec(u"update t_item set fqty=fqty+1000 where fid=?"_s, {id});
    grid.setQuery(catalogueQuery);
    QCOMPARE(grid.sortColumn(), 1);
    QVERIFY(grid.sortDescending());
    QCOMPARE(grid.currentRow(), 0); // now the largest quantity
    QCOMPARE(grid.currentValue(u"fnumber"_s).toString(), chosen);

    // With its row gone, the cursor stays where it was.
    db::exec(u"delete from t_item where fid=?"_s, {id});
    grid.setQuery(catalogueQuery);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.rowCount(), longListRows - 1);

    grid.setQuery(db::Query{catalogueQuery.sql, {10}});
    QCOMPARE(grid.sortColumn(), -1);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.currentValue(u"fid"_s).toLongLong(), 11);
}

// Print and export walk every row once, in the order shown, whether or not the list was read to its
// end; the printout shows yes/no as a tick, the export keeps the stored texts.
void DataGridTest::printAndExportWalkEveryRowInShownOrder()
{
    Catalogue catalogue;
    DataGrid grid;
    grid.setColumns(catalogueColumns());
    grid.setQuery(catalogueQuery);
    grid.clickTitle(1);
    grid.clickTitle(1);
    const QVariantList expected = walked(grid, u"fnumber"_s);
    QCOMPARE(expected.size(), longListRows);

    for (bool readWhole : {false, true}) {
        if (readWhole)
            readToTheEnd(grid);
        const output::GridReport report = gridReportOf(&grid, u"商品档案"_s);
        QVERIFY(report.rowSource);
        QVariantList printed;
        QStringList ticks;
        report.rowSource([&](const QStringList& texts) {
            printed << texts.value(0);
            ticks << texts.value(3);
            return true;
        });
        QCOMPARE(printed, expected);
        QCOMPARE(ticks.count(u"√"_s) + ticks.count(QString()), longListRows);
        QVERIFY(ticks.contains(u"√"_s) && ticks.contains(QString()));
        QCOMPARE(walked(grid, u"fnumber"_s), expected);
        const QVariantList stored = walked(grid, u"fifji"_s);
        QCOMPARE(stored.count(QVariant(u"True"_s)) + stored.count(QVariant(u"False"_s)), longListRows);
        QCOMPARE(stored.count(QVariant(u"True"_s)), ticks.count(u"√"_s));
    }
}

// Yes/no cells show a check box, ticked or not, in the middle of the cell.
void DataGridTest::yesNoCellsShowCheckMarks()
{
    Catalogue catalogue;
    DataGrid grid;
    grid.setColumns(catalogueColumns());
    grid.setQuery(db::Query{u"select fnumber, fifji from t_item where fid in (1, 2) order by fid"_s});
    const QAbstractItemModel* model = grid.view()->model();
    QCOMPARE(model->index(0, 3).data(Qt::DisplayRole), QVariant());
    QCOMPARE(model->index(0, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QCOMPARE(model->index(1, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(grid.shownText(0, 3), QString());
    QCOMPARE(grid.shownText(1, 3), u"√"_s);
    QCOMPARE(grid.fieldKinds().value(1), db::FieldKind::YesNo);
    grid.selectRow(1);
    QCOMPARE(grid.currentValue(u"fifji"_s).toString(), u"True"_s);
}

// A column marked to stretch takes the width the others leave; a date with a time shows whole; the
// operator's own widths stay.
void DataGridTest::columnWidthsFitTheirTexts()
{
    DataGrid grid;
    grid.setColumns({{u"fnumber"_s, u"编号"_s, 80},
                     {u"fname"_s, u"名称"_s, 100, {}, false, {}, true},
                     {u"fdate"_s, u"日期"_s, 40}});
    db::Table table;
    table.fields = {u"fnumber"_s, u"fname"_s, u"fdate"_s};
    table.kinds = {db::FieldKind::Text, db::FieldKind::Text, db::FieldKind::Text};
    table.rows = {{u"A01"_s, u"一个很长很长很长的商品名称"_s, u"2026-12-12 13:45:10"_s}};
    grid.setTable(table);
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    QCOMPARE(view->columnWidth(0), 80);
    QVERIFY(view->columnWidth(2) >= view->fontMetrics().horizontalAdvance(u"2026-12-12 13:45:10"_s));
    QCOMPARE(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), view->viewport()->width());
    grid.resize(200, 300);
    QTRY_COMPARE(view->columnWidth(1), 100); // never below its own width

    // A width the operator dragged stays when the list is read again.
    view->setColumnWidth(0, 120);
    grid.setTable(table);
    QCOMPARE(view->columnWidth(0), 120);
}

void DataGridTest::titleClickFarDownStartsAtTheOperatorsRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("landing");
    QTest::newRow("text, going down") << 0 << u"fnumber"_s << 1 << 5000;
    QTest::newRow("text, going up") << 0 << u"fnumber"_s << 2 << 5000;
    QTest::newRow("price with ties, going down") << 2 << u"fsaleprice"_s << 1 << 5000;
    QTest::newRow("price with ties, going up") << 2 << u"fsaleprice"_s << 2 << 4500;
    QTest::newRow("empty price, going down") << 2 << u"fsaleprice"_s << 1 << 5500;
}

// A title click on a long list still being read, with the operator's row landing far down the new
// order: the list shows from that row on, at the top of the view, without reading the rows above it;
// scrolling up reads them, and the whole list is then in the new order, ties in the order of their ids.
void DataGridTest::titleClickFarDownStartsAtTheOperatorsRow()
{
    QFETCH(int, column);
    QFETCH(QString, field);
    QFETCH(int, clicks);
    QFETCH(int, landing);
    constexpr int rows = 6000;
    Catalogue catalogue(rows);
    const db::Table all = db::select(catalogueQuery);
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    const bool descending = clicks % 2 == 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QVariant x = all.value(a, field);
        const QVariant y = all.value(b, field);
        return descending ? before(y, x) : before(x, y);
    });
    const int chosen = order.at(landing);
    if (landing == 5500)
        QVERIFY(all.value(chosen, field).isNull());

    DataGrid grid;
    QAbstractItemModelTester tester(grid.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setColumns(catalogueColumns());
    grid.resize(400, 300);
    grid.show();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setQuery(catalogueQuery);
    grid.selectRow(chosen);
    const QVariant id = grid.currentValue(u"fid"_s);
    QCOMPARE(id, all.value(chosen, u"fid"_s));
    QHeaderView* titles = grid.view()->horizontalHeader();
    for (int click = 0; click < clicks; ++click)
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                                 titles->height() / 2));
    QCOMPARE(grid.currentValue(u"fid"_s), id);
    QCOMPARE(grid.currentRow(), landing);
    QCOMPARE(grid.view()->rowAt(0), landing);
    QCOMPARE(grid.shownText(landing + 1, 0), all.value(order.at(landing + 1), u"fnumber"_s).toString());

    // A click on the operator's row, then Up: the rows above are read, and the cursor goes one up.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.view()->model()->index(landing, 1)).center());
    QCOMPARE(grid.currentRow(), landing);
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(grid.currentRow(), landing - 1);
    QCOMPARE(grid.currentValue(u"fid"_s), all.value(order.at(landing - 1), u"fid"_s));
    QStringList expected;
    for (int r : std::as_const(order))
        expected << all.value(r, u"fnumber"_s).toString();
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(shownColumn(grid, 0), expected);
}

QTEST_MAIN(DataGridTest)
#include "tst_data_grid.moc"
