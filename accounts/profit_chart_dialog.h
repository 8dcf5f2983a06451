#pragma once

#include "db/query.h"

#include <QDialog>

class QBarSeries;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QValueAxis;

// "图表分析": one figure of the months of a year as bars, one colour per bar, each with its value.
class ProfitChartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProfitChartDialog(QWidget* parent = nullptr);

    // Shows the store profit of the months modal.
    void showFor(const db::Table& months);
    // "分析(&S)": draws the figure chosen in the list.
    void analyse();

    QChart* chart() const { return m_chart; }
    // The value marks over the bars, in month order.
    QStringList marks() const;

private:
    void placeMarks();

    db::Table m_months;
    QList<double> m_values;
    QList<QGraphicsSimpleTextItem*> m_marks;
    QComboBox* m_choice;
    QChart* m_chart;
    QChartView* m_view;
};
