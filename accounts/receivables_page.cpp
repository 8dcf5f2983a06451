/*
 * Lists credit sales still owed and acts on them through the receivables functions. The field list
 * and search text choose which rows the grid shows; the payment dialog takes a payment against the
 * current row, and the clear button deletes settled receivables. After a payment the page runs
 * enter again, which empties the search text and lists anew. Clearing asks first and then reruns
 * the current search, so the deleted rows leave the grid.
 */
#include "accounts/receivables_page.h"

#include "accounts/payment_dialog.h"
#include "accounts/receivables.h"
#include "output/list_output_dialog.h"
#include "widgets/controls.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/search_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"客户应收管理"_s;
const QString searchText = u"查询"_s;
const QString searchAllText = u"查询所有"_s;
const QString payText = u"★ 收款处理"_s;
const QString clearText = u"★ 结清处理"_s;
const QString printText = u"★ 打印明细"_s;
const QString printTitle = u"客户应收款明细表"_s;
} // namespace

ReceivablesPage::ReceivablesPage(QWidget* parent)
    : FunctionPage(u"receivables"_s, captionText, parent), m_field(new QComboBox(this)),
      m_text(new SearchField(this)), m_grid(new DataGrid(this)), m_payment(new PaymentDialog(this))
{
    m_field->setObjectName(u"ComboBox14"_s);
    m_field->addItems({receivables::byCardText, receivables::byNameText});
    m_text->setObjectName(u"Edit16"_s);
    m_text->searchCodesWhen(m_field, {receivables::byCardText});
    m_grid->setObjectName(u"DBGridEh28"_s);
    // takePayment reads fid, fnumid, fname and fyuamt of the current row by these names, so the
    // query behind the grid must keep giving them.
    m_grid->setColumns({{u"fnumid"_s, u"销售单号"_s, 120},
                        {u"fnumber"_s, u"会员号"_s, 90},
                        {u"fname"_s, u"会员姓名"_s, 80},
                        {u"ftypename"_s, u"会员类别"_s, 80},
                        {u"fsdate"_s, u"应收日期"_s, 90},
                        {u"fyingamt"_s, u"应收金额"_s, 90, u"0.00"_s, true},
                        {u"fyiamt"_s, u"已收金额"_s, 90, u"0.00"_s, true},
                        {u"fyuamt"_s, u"应收余额"_s, 90, u"0.00"_s, true},
                        {u"fhdate"_s, u"最近收款日期"_s, 100}});

    auto* find = makePageButton(this, searchText, u"SpeedButton127"_s);
    auto* findAll = makePageButton(this, searchAllText, u"SpeedButton124"_s);
    auto* pay = makePageButton(this, payText, u"SpeedButton119"_s);
    auto* clear = makePageButton(this, clearText, u"SpeedButton123"_s);
    auto* print = makePageButton(this, printText, u"SpeedButton129"_s);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_field);
    bar->addWidget(m_text, 1);
    // The buttons sit to the right of the search text in this order; the text field alone takes
    // the spare width (stretch 1).
    for (QToolButton* b : {find, findAll, pay, clear, print})
        bar->addWidget(b);
    body()->addLayout(bar);
    body()->addWidget(m_grid, 1);

    connect(find, &QToolButton::clicked, this, &ReceivablesPage::search);
    connect(m_text, &SearchField::returnPressed, this, &ReceivablesPage::search);
    connect(findAll, &QToolButton::clicked, this, &ReceivablesPage::searchAll);
    connect(pay, &QToolButton::clicked, this, &ReceivablesPage::takePayment);
    connect(clear, &QToolButton::clicked, this, &ReceivablesPage::clearSettled);
    connect(print, &QToolButton::clicked, this, [this] { printList(this, m_grid, printTitle); });
}

bool ReceivablesPage::enter()
{
    // The text is emptied before searching, so the listing is not narrowed by anything typed on an
    // earlier visit.
    m_text->clear();
    search();
    return true;
}

void ReceivablesPage::search()
{
    // The list's current text picks the column: byNameText searches names, and anything else
    // searches member card numbers.
    guarded(this,
            [this] { m_grid->setQuery(receivables::search(m_field->currentText(), m_text->searchText())); });
}

void ReceivablesPage::searchAll()
{
    guarded(this, [this] { m_grid->setQuery(receivables::all()); });
}

void ReceivablesPage::takePayment()
{
    // With no rows there is no current row to read, so the user is told and no dialog opens.
    if (m_grid->rowCount() == 0) {
        messages::info(this, receivables::noRecordsText);
        return;
    }
    // The id, document number, name and listed balance of the current row go to the dialog; the
    // list is reloaded only when collect reports a payment.
    const bool paid = m_payment->collect(
        {m_grid->currentValue(u"fid"_s).toLongLong(), m_grid->currentValue(u"fnumid"_s).toString(),
         m_grid->currentValue(u"fname"_s).toString(), m_grid->currentValue(u"fyuamt"_s).toDouble()});
    if (paid)
        enter();
}

void ReceivablesPage::clearSettled()
{
    if (m_grid->rowCount() == 0) {
        messages::info(this, receivables::noRecordsText);
        return;
    }
    if (!messages::ask(this, receivables::clearQuestion))
        return;
    // Deletes every receivable with a zero balance in the table, not only the rows listed; the
    // returned Outcome is ignored.
    guarded(this, [] { receivables::clearSettled(); });
    // Reruns the search with the current field and text, so the deleted rows drop out of the grid.
    search();
}
