#pragma once

#include "db/query.h"
#include "widgets/data_grid.h"
#include "widgets/function_page.h"

#include <QDate>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;

// The statistics pages of the main window. Each runs one summary for its pickers (or its year) and
// shows it with footer totals; "查询全部" drops the dates. The day, month and year pages show the
// documents, days or months of the summary row pressed in a second grid below.

// One summary over two dates: goods sold, goods returned, staff performance.
class RangeStatisticsPage : public FunctionPage
{
    Q_OBJECT
public:
    struct Names
    {
        QString grid, from, to, search, searchAll, print, exporting;
    };
    struct Texts
    {
        QString caption, printTitle, exportName;
    };
    using Summary = std::function<db::Query(const std::optional<std::pair<QDate, QDate>>&)>;

    RangeStatisticsPage(const QString& key, const Texts& texts, const Names& names,
                        const QList<GridColumn>& columns, Summary summary, QWidget* parent = nullptr);

    // Both pickers on today, then "查询".
    bool enter() override;
    void search();
    void searchAll();

private:
    Summary m_summary;
    QDateEdit* m_from;
    QDateEdit* m_to;
    DataGrid* m_grid;
};

FunctionPage* makeGoodsSalesPage(QWidget* parent);
FunctionPage* makeGoodsReturnsPage(QWidget* parent);
FunctionPage* makeStaffSalesPage(QWidget* parent);

// A summary above and the drill-down of the pressed row below.
class DrillDownPage : public FunctionPage
{
    Q_OBJECT
public:
    DrillDownPage(const QString& key, const QString& caption, QWidget* parent);

    DataGrid* summary() const { return m_summary; }
    DataGrid* detail() const { return m_detail; }

protected:
    // Fills the detail for the summary's current row.
    virtual void drillDown() = 0;
    void showSummary(const db::Query& query);
    void showDetail(const db::Query& query);
    // The grids in a splitter below the given rows of controls.
    void placeGrids();

private:
    DataGrid* m_summary;
    DataGrid* m_detail;
};

// "日销售及利润统计": days within two dates, and the documents of a day.
class DayStatisticsPage : public DrillDownPage
{
    Q_OBJECT
public:
    explicit DayStatisticsPage(QWidget* parent = nullptr);
    bool enter() override;
    void search();
    void searchAll();

protected:
    void drillDown() override;

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
};

// "月销售及利润统计": the months of the chosen year, and the days of a month.
class MonthStatisticsPage : public DrillDownPage
{
    Q_OBJECT
public:
    explicit MonthStatisticsPage(QWidget* parent = nullptr);
    bool enter() override;
    void search();

protected:
    void drillDown() override;

private:
    QComboBox* m_year;
};

// "年销售及利润统计": every year, and the months of a year.
class YearStatisticsPage : public DrillDownPage
{
    Q_OBJECT
public:
    explicit YearStatisticsPage(QWidget* parent = nullptr);
    bool enter() override;

protected:
    void drillDown() override;
};

// The year list of the monthly pages: from the first listed year to this year, on this year.
void fillYearList(QComboBox* list);
