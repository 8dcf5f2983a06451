#include "db/query.h"
#include "support/program.h"
#include "widgets/data_grid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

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
                         {u"fallmoney"_s, u"金额"_s, 80, u"0.00"_s, true}});
        grid.setTable(smallTable());
        QVERIFY(grid.footerVisible());
        QCOMPARE(shownColumn(grid, 3), (QStringList{u"10.63"_s, u"3.00"_s, QString(), u"1234.50"_s}));
        QCOMPARE(grid.footerTexts(), (QStringList{u"合    计"_s, QString(), u"16"_s, u"1248.13"_s}));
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
};

QTEST_MAIN(DataGridTest)
#include "tst_data_grid.moc"
