/*
 * Implements the chart dialog for a year's monthly profit table. showFor() copies the table and
 * runs the dialog, analyse() rebuilds the whole chart for the column chosen in the list, and
 * placeMarks() puts a value label over each bar. m_values and m_marks are kept index for index
 * with the months. placeMarks() runs again whenever the plot area changes, so the labels follow
 * resizes.
 */
#include "accounts/profit_chart_dialog.h"

#include "accounts/store_profit.h"
#include "widgets/messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"图表分析"_s;
const QString choiceLabel = u"改变分析内容："_s;
const QString analyseText = u"分析(&S)"_s;
const QString closeText = u"退出(&X)"_s;
const QString noteText = u"注：下面横坐标代表月份"_s;

// One colour per bar, in turn.
const QColor barColours[] = {QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xff, 0xff, 0x00),
                             QColor(0x00, 0x00, 0xff), QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80),
                             QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x80), QColor(0x80, 0x00, 0x00),
                             QColor(0x00, 0xff, 0x00), QColor(0x80, 0x80, 0x00), QColor(0x80, 0x00, 0x80)};
} // namespace

// QChartView takes ownership of the chart passed to it, so m_chart is created without a parent.
ProfitChartDialog::ProfitChartDialog(QWidget* parent)
    : QDialog(parent), m_choice(new QComboBox(this)), m_chart(new QChart),
      m_view(new QChartView(m_chart, this))
{
    setObjectName(u"TForm47"_s);
    setWindowTitle(captionText);
    m_choice->setObjectName(u"ComboBox1"_s);
    for (const storeprofit::ChartChoice& choice : storeprofit::chartChoices())
        m_choice->addItem(choice.text);
    auto* analyse = new QToolButton(this);
    analyse->setObjectName(u"SpeedButton1"_s);
    analyse->setText(analyseText);
    auto* close = new QToolButton(this);
    close->setObjectName(u"SpeedButton8"_s);
    close->setText(closeText);
    m_view->setObjectName(u"DBChart1"_s);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_chart->legend()->hide();
    m_chart->setBackgroundBrush(Qt::white);
    QFont titleFont(u"楷体_GB2312"_s);
    // The family list gives fallbacks for systems that lack the first font.
    titleFont.setFamilies({u"楷体_GB2312"_s, u"KaiTi"_s, u"AR PL UKai CN"_s, u"Noto Serif CJK SC"_s});
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->setTitleBrush(QColor(0x00, 0x00, 0x80));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(choiceLabel, this));
    bar->addWidget(m_choice);
    bar->addWidget(analyse);
    bar->addWidget(close);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(noteText, this));
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    resize(900, 600);

    connect(analyse, &QToolButton::clicked, this, &ProfitChartDialog::analyse);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
}

void ProfitChartDialog::showFor(const db::Table& months)
{
    m_months = months;
    // Each showing starts on the first chart choice.
    m_choice->setCurrentIndex(0);
    analyse();
    exec();
    // Leaving the chart lets go of the months.
    m_chart->removeAllSeries();
    m_months = {};
}

void ProfitChartDialog::analyse()
{
    if (m_months.rowCount() == 0) {
        messages::info(this, storeprofit::noRecordsText);
        return;
    }
    const QString choice = m_choice->currentText();
    const QString column = storeprofit::chartColumn(choice);
    m_chart->setTitle(storeprofit::chartTitle(m_months.value(0, u"fyear"_s).toString(), choice));
    // Series, axes and marks from the previous figure are all removed first, so a newly chosen
    // figure is not drawn on top of the old one.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    qDeleteAll(m_marks);
    m_marks.clear();
    m_values.clear();

    // One stacked series whose sets each carry one month: every bar gets a colour of its own.
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.45);
    QStringList months;
    const int count = m_months.rowCount();
    // Starting both bounds at 0 keeps zero inside the value range even when all values share a
    // sign.
    double low = 0;
    double high = 0;
    for (int row = 0; row < count; ++row) {
        months << m_months.value(row, u"fmonth"_s).toString();
        const double value = m_months.value(row, column).toDouble();
        m_values << value;
        low = std::min(low, value);
        high = std::max(high, value);
        // Each set holds one value per month, but only its own month is non-zero. For example,
        // with three months the second month's 500 becomes the set {0, 500, 0}, so each category
        // stacks just one visible segment, in that set's colour.
        auto* set = new QBarSet(months.last());
        for (int i = 0; i < count; ++i)
            *set << (i == row ? value : 0.0);
        // The colours repeat after twelve rows.
        const QColor colour = barColours[row % std::size(barColours)];
        set->setColor(colour);
        set->setBorderColor(colour.darker(150));
        series->append(set);
    }
    m_chart->addSeries(series);
    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->append(months);
    auto* valueAxis = new QValueAxis;
    // Room above the highest bar for its mark.
    const double span = std::max(high - low, 1.0);
    // Example: values from -200 to 800 give a span of 1000 and a range of -300 to 920 before the
    // axis is rounded to nice numbers. With all values 0, the span floor of 1 gives 0 to 0.12.
    valueAxis->setRange(low < 0 ? low - span * 0.1 : 0, high + span * 0.12);
    valueAxis->applyNiceNumbers();
    valueAxis->setLabelFormat(u"%.0f"_s);
    m_chart->addAxis(monthAxis, Qt::AlignBottom);
    m_chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(monthAxis);
    series->attachAxis(valueAxis);
    for (double value : m_values) {
        // The marks are child items of the chart, and a z-value of 10 draws them over the bars.
        auto* mark = new QGraphicsSimpleTextItem(storeprofit::chartMark(value), m_chart);
        mark->setZValue(10);
        m_marks << mark;
    }
    placeMarks();
}

void ProfitChartDialog::placeMarks()
{
    // Before the first analyse() there is no series to map against.
    if (m_chart->series().isEmpty())
        return;
    QAbstractSeries* series = m_chart->series().first();
    for (int i = 0; i < m_marks.size(); ++i) {
        // The x of the mapping is the category index, so mark i sits over month i at the height of
        // its value.
        const QPointF top = m_chart->mapToPosition(QPointF(i, m_values.at(i)), series);
        const QRectF box = m_marks.at(i)->boundingRect();
        // A mark for a positive value goes 2 units above the bar top, and one for a negative value
        // 2 units below the bar end; either way it is centred across the bar.
        const double y = m_values.at(i) >= 0 ? top.y() - box.height() - 2 : top.y() + 2;
        m_marks.at(i)->setPos(top.x() - box.width() / 2, y);
    }
}

QStringList ProfitChartDialog::marks() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem* mark : m_marks)
        texts << mark->text();
    return texts;
}
