#include "goods/purchase_page.h"

#include "goods/delivery_dialog.h"
#include "goods/purchasing.h"
#include "goods/supplier_list_dialog.h"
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
const QString captionText = u"采购进货管理"_s;
const QString fromText = u"单据日期：从"_s;
const QString toText = u"到"_s;
const QString searchText = u"查询"_s;
const QString searchAllText = u"查询全部"_s;
const QString entryText = u"★ 进货单录入"_s;
const QString deleteText = u"★ 进货单删除"_s;
const QString suppliersText = u"★ 供应商设置"_s;
const QString printText = u"★ 打印进货清单"_s;
const QString exportText = u"★ 导出Excel"_s;
const QString gridHint = u"双击或按回车键确认选择"_s;
const QString noRowsText = u"没有显示的记录！"_s;
const QString deleteQuestion = u"您确定要删除该条记录吗?"_s;
const QString printTitle = u"商品进货清单"_s;
const QString exportName = u"采购进货明细表"_s;
} // namespace

PurchasePage::PurchasePage(QWidget* parent)
    : FunctionPage(u"purchase"_s, captionText, parent), m_from(makeDateField(this, u"DateTimePicker6"_s)),
      m_to(makeDateField(this, u"DateTimePicker7"_s)), m_field(new QComboBox(this)),
      m_text(new QLineEdit(this)), m_grid(new DataGrid(this)), m_delivery(new DeliveryDialog(this)),
      m_suppliers(new SupplierListDialog(this))
{
    m_field->setObjectName(u"ComboBox3"_s);
    m_field->addItems({purchasing::byBatch, purchasing::bySupplier, purchasing::byBrand});
    m_text->setObjectName(u"Edit10"_s);
    m_grid->setObjectName(u"DBGridEh9"_s);
    m_grid->setToolTip(gridHint);
    m_grid->setColumns({{u"fpici"_s, u"进货批次"_s, 110},
                        {u"fsupname"_s, u"供应商"_s, 100},
                        {u"fnumber"_s, u"商品编号"_s, 90},
                        {u"fname"_s, u"商品名称"_s, 140},
                        {u"ftypename"_s, u"类别"_s, 70},
                        {u"fkuanhao"_s, u"型号"_s, 60},
                        {u"fsize"_s, u"规格"_s, 50},
                        {u"fcolor"_s, u"颜色"_s, 50},
                        {u"fdanwei"_s, u"单位"_s, 40},
                        {u"fqty"_s, u"进货数量"_s, 70, {}, true},
                        {u"finprice"_s, u"进货单价"_s, 70, u"0.00"_s},
                        {u"finamt"_s, u"进货金额"_s, 80, u"0.00"_s, true},
                        {u"fdate"_s, u"进货日期"_s, 90},
                        {u"fpai"_s, u"品牌"_s, 70},
                        {u"fmemo"_s, u"备注"_s, 120}});

    auto* find = makePageButton(this, searchText, u"SpeedButton53"_s);
    auto* findAll = makePageButton(this, searchAllText, u"SpeedButton57"_s);
    auto* entry = makePageButton(this, entryText, u"SpeedButton46"_s);
    auto* remove = makePageButton(this, deleteText, u"SpeedButton51"_s);
    auto* suppliers = makePageButton(this, suppliersText, u"SpeedButton52"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton56"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton48"_s);

    auto* actions = new QHBoxLayout;
    for (QToolButton* b : {entry, remove, suppliers, print, exporting})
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

    connect(find, &QToolButton::clicked, this, &PurchasePage::search);
    connect(m_text, &QLineEdit::returnPressed, this, &PurchasePage::search);
    connect(findAll, &QToolButton::clicked, this, &PurchasePage::searchAll);
    connect(entry, &QToolButton::clicked, this, &PurchasePage::enterDelivery);
    connect(remove, &QToolButton::clicked, this, &PurchasePage::deleteRow);
    connect(suppliers, &QToolButton::clicked, m_suppliers, &SupplierListDialog::showList);
    connect(print, &QToolButton::clicked, this, [this] { printList(this, m_grid, printTitle); });
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, m_grid, exportName); });
}

bool PurchasePage::enter()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    search();
    return true;
}

void PurchasePage::search()
{
    guarded(this, [this] {
        m_grid->setQuery(
            purchasing::stockInList(m_field->currentText(), m_text->text(), m_from->date(), m_to->date()));
    });
}

void PurchasePage::searchAll()
{
    guarded(this, [this] { m_grid->setQuery(purchasing::allStockIn()); });
}

void PurchasePage::enterDelivery()
{
    if (m_delivery->enter())
        search();
}

void PurchasePage::deleteRow()
{
    if (m_grid->rowCount() == 0) {
        messages::info(this, noRowsText);
        return;
    }
    if (!messages::ask(this, deleteQuestion))
        return;
    const qint64 row = m_grid->currentValue(u"fid"_s).toLongLong();
    guarded(this, [row] { purchasing::deleteStockIn(row); });
    search();
}
