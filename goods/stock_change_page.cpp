/*
 * Lists stock adjustments within a date range through DatedListPage. The page passes the base its
 * widget names, search choices and grid columns, and supplies the two queries it runs. It adds
 * buttons to enter adjustments in StockChangeEditor, delete the current one with
 * stock::deleteAdjustment, and print or export the grid. After the editor closes, the list is
 * searched again.
 */
#include "goods/stock_change_page.h"

#include "goods/stock.h"
#include "goods/stock_change_editor.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"库存商品变动管理"_s;
const QString addText = u"★ 新增异动"_s;
const QString deleteText = u"★ 删除异动"_s;
const QString printText = u"★ 打印异动清单"_s;
const QString exportText = u"★ 导出Excel"_s;
const QString printTitle = u"商品库存变动记录表"_s;
const QString exportName = u"库存商品变动明细表"_s;

// These column keys must match the fields of view_bian, which both the filtered and the unfiltered
// query read.
QList<GridColumn> columns()
{
    return {{u"fid"_s, u"编号"_s, 50},
            {u"ftype"_s, u"变动方式"_s, 60},
            {u"fmemo"_s, u"变动原因"_s, 110},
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
            {u"fma"_s, u"条码"_s, 110}};
}
} // namespace

StockChangePage::StockChangePage(QWidget* parent)
    : DatedListPage(u"stockchange"_s, captionText,
                    {u"DateTimePicker8"_s, u"DateTimePicker9"_s, u"ComboBox4"_s, u"Edit11"_s, u"DBGridEh10"_s,
                     u"SpeedButton62"_s, u"SpeedButton98"_s},
                    {stock::byItemNumber, stock::byReason}, {stock::byItemNumber}, columns(), parent),
      m_editor(new StockChangeEditor(this))
{
    auto* add = makePageButton(this, addText, u"SpeedButton54"_s);
    auto* remove = makePageButton(this, deleteText, u"SpeedButton55"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton60"_s);
    auto* exporting = makePageButton(this, exportText, u"SpeedButton59"_s);
    // setActions receives the buttons in the order add, delete, print, export.
    setActions({add, remove, print, exporting});

    // The editor can save several adjustments before it closes and reports none of them, so the
    // list is always searched again afterwards.
    connect(add, &QToolButton::clicked, this, [this] {
        m_editor->enter();
        search();
    });
    // The deletion function receives a record id; stock::deleteAdjustment also reverses that row's
    // effect on the item's stock.
    connect(remove, &QToolButton::clicked, this, [this] { deleteCurrent(stock::deleteAdjustment); });
    connect(print, &QToolButton::clicked, this, [this] { printList(this, grid(), printTitle); });
    connect(exporting, &QToolButton::clicked, this, [this] { exportList(this, grid(), exportName); });
}

db::Query StockChangePage::listQuery(const QString& fieldChoice, const QString& text, const QDate& from,
                                     const QDate& to) const
{
    // Search choice, text and dates go straight to stock::adjustmentList, which sorts the newest
    // first.
    return stock::adjustmentList(fieldChoice, text, from, to);
}

db::Query StockChangePage::allQuery() const
{
    // All adjustments without filters, in the same newest-first order.
    return stock::allAdjustments();
}
