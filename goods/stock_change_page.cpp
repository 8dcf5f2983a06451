#include "goods/stock_change_page.h"

#include "goods/stock.h"
#include "goods/stock_change_editor.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"库存商品变动管理"_s;
const QString fromText = u"单据日期：从"_s;
const QString toText = u"到"_s;
const QString searchText = u"查询"_s;
const QString searchAllText = u"查询全部"_s;
const QString addText = u"★ 新增异动"_s;
const QString deleteText = u"★ 删除异动"_s;
const QString printText = u"★ 打印异动清单"_s;
const QString exportText = u"★ 导出Excel"_s;
const QString noRowsText = u"没有显示的记录！"_s;
const QString deleteQuestion = u"您确定要删除该条记录吗?"_s;
const QString printTitle = u"商品库存变动记录表"_s;
const QString exportName = u"库存商品变动明细表"_s;
} // namespace

StockChangePage::StockChangePage(QWidget* parent)
    : FunctionPage(u"stockchange"_s, captionText, parent), m_from(makeDateField(this, u"DateTimePicker8"_s)),
      m_to(makeDateField(this, u"DateTimePicker9"_s)), m_field(new QComboBox(this)),
      m_text(new QLineEdit(this)), m_grid(new DataGrid(this)), m_editor(new StockChangeEditor(this))
{
    m_field->setObjectName(u"ComboBox4"_s);
    m_field->addItems({stock::byItemNumber, stock::byReason});
    m_text->setObjectName(u"Edit11"_s);
    m_grid->setObjectName(u"DBGridEh10"_s);
    m_grid->setColumns({{u"fid"_s, u"编号"_s, 50},
                        {u"ftype"_s, u"变动方式"_s, 60},
                        {u"fmemo"_s, u"变动原因"_s, 80},
                        {u"fnumber"_s, u"商品编号"_s, 90},
                        {u"fname"_s, u"商品名称"_s, 140},
                        {u"ftypename"_s, u"类别"_s, 70},
                        {u"fkuanhao"_s, u"型号"_s, 60},
                        {u"fsize"_s, u"规格"_s, 50},
                        {u"fcolor"_s, u"颜色"_s, 50},
                        {u"fdanwei"_s, u"单位"_s, 40},
                        {u"fqty"_s, u"变动数量"_s, 70, {}, true},
                        {u"finprice"_s, u"进货单价"_s, 70, u"0.00"_s},
                        {u"finamt"_s, u"商品金额"_s, 80, u"0.00"_s, true},
                        {u"fdate"_s, u"变动日期"_s, 90},
                        {u"fpai"_s, u"品牌"_s, 70},
                        {u"fma"_s, u"条码"_s, 110}});

    auto* find = makePageButton(this, searchText, u"SpeedButton62"_s);
    auto* findAll = makePageButton(this, searchAllText, u"SpeedButton98"_s);
    auto* add = makePageButton(this, addText, u"SpeedButton54"_s);
    auto* remove = makePageButton(this, deleteText, u"SpeedButton55"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton60"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton59"_s);

    auto* actions = new QHBoxLayout;
    for (QToolButton* b : {add, remove, print, exporting})
        actions->addWidget(b);
    actions->addStretch();
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(fromText, this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(toText, this));
    bar->addWidget(m_to);
    bar->addWidget(m_field);
    m_text->setMinimumWidth(160);
    bar->addWidget(m_text);
    bar->addWidget(find);
    bar->addWidget(findAll);
    bar->addStretch();
    body()->addLayout(actions);
    body()->addLayout(bar);
    body()->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, &StockChangePage::search);
    connect(m_text, &QLineEdit::returnPressed, this, &StockChangePage::search);
    connect(findAll, &QToolButton::clicked, this, &StockChangePage::searchAll);
    connect(add, &QToolButton::clicked, this, &StockChangePage::addAdjustments);
    connect(remove, &QToolButton::clicked, this, &StockChangePage::deleteAdjustment);
    connect(print, &QToolButton::clicked, this, [this] { printList(this, m_grid, printTitle); });
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, m_grid, exportName); });
}

bool StockChangePage::enter()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    search();
    return true;
}

void StockChangePage::search()
{
    guarded(this, [this] {
        m_grid->setQuery(stock::adjustmentList(m_field->currentText(), m_text->text(), m_from->date(), m_to->date()));
    });
}

void StockChangePage::searchAll()
{
    guarded(this, [this] { m_grid->setQuery(stock::allAdjustments()); });
}

void StockChangePage::addAdjustments()
{
    m_editor->enter();
    search();
}

void StockChangePage::deleteAdjustment()
{
    if (m_grid->rowCount() == 0) {
        messages::info(this, noRowsText);
        return;
    }
    if (!messages::ask(this, deleteQuestion))
        return;
    const qint64 id = m_grid->currentValue(u"fid"_s).toLongLong();
    guarded(this, [id] { stock::deleteAdjustment(id); });
    search();
}
