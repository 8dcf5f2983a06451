/*
 * Runs a dialog that records one stock adjustment after another. The item is set either by typing
 * or scanning its code (lookUp calls stock::itemByNumber) or through the item chooser. Both paths
 * fill m_itemId and the read-only name field, and save hands these to stock::saveAdjustment. A
 * successful save calls startNew, which clears the fields while the dialog stays open. Because of
 * this, enter must call startNew before exec.
 */
#include "goods/stock_change_editor.h"

#include "goods/item_chooser.h"
#include "goods/stock.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/number_field.h"
#include "widgets/scan_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString captionText = u"库存变动录入"_s;
const QString groupText = u"商品信息"_s;
const QString codeLabel = u"商品编号："_s;
const QString nameLabel = u"商品名称："_s;
const QString directionLabel = u"变动方式："_s;
const QString reasonLabel = u"变动原因："_s;
const QString qtyLabel = u"变动数量："_s;
const QString dateLabel = u"变动日期："_s;
const QString saveText = u"保存"_s;
const QString cancelText = u"取消"_s;
const QString chooserMode = u"biandong"_s;
constexpr double largest = 1e9;
} // namespace

StockChangeEditor::StockChangeEditor(QWidget* parent)
    : QDialog(parent), m_code(new ScanField(this)), m_name(new QLineEdit(this)),
      m_direction(new QComboBox(this)), m_reason(new QComboBox(this)),
      m_qty(new NumberField(u"变动数量"_s, this)), m_date(makeDateField(this, u"bsSkinDBDateEdit1"_s)),
      m_chooser(new ItemChooser(this))
{
    setObjectName(u"TForm12"_s);
    setWindowTitle(captionText);
    m_code->setObjectName(u"bsSkinEdit1"_s);
    m_name->setObjectName(u"bsSkinEdit2"_s);
    // Only lookUp and the chooser write the name, and an empty name is how saveAdjustment knows no
    // item was chosen.
    m_name->setReadOnly(true);
    m_direction->setObjectName(u"bsSkinDBComboBox1"_s);
    m_direction->addItems({stock::directionIn, stock::directionOut});
    m_reason->setObjectName(u"bsSkinDBComboBox2"_s);
    m_reason->setEditable(true);
    m_reason->addItems(stock::reasons);
    // A typed reason is saved as the edit text but never added to the list.
    m_reason->setInsertPolicy(QComboBox::NoInsert);
    m_qty->setObjectName(u"bsSkinDBSpinEdit1"_s);
    // Zero and negative quantities get the entry's own message once the field reads.
    m_qty->setRange(-largest, largest);
    m_qty->setEmptyValue(0);

    auto* choose = new QPushButton(this);
    choose->setObjectName(u"bsSkinButton3"_s);
    // This stops the chooser button from becoming the dialog's default button, so Enter does not
    // open the chooser.
    choose->setAutoDefault(false);
    choose->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    auto* group = new QGroupBox(groupText, this);
    auto* form = new QGridLayout(group);
    const std::pair<QString, QWidget*> rows[] = {
        {codeLabel, m_code},     {nameLabel, m_name}, {directionLabel, m_direction},
        {reasonLabel, m_reason}, {qtyLabel, m_qty},   {dateLabel, m_date}};
    // The six rows take grid rows 0 to 5; the chooser button sits in row 0, column 2, beside the
    // code field.
    int r = 0;
    for (const auto& [text, widget] : rows) {
        auto* label = new QLabel(text, group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(label, r, 0);
        form->addWidget(widget, r, 1);
        ++r;
    }
    form->addWidget(choose, 0, 2);
    form->setColumnMinimumWidth(1, 220);

    // Enter in the code field only looks the item up (the scan field keeps it); Enter in the other fields
    // saves, as in every editor.
    const ConfirmButtons buttons = makeConfirmButtons(this, saveText, cancelText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);

    connect(m_code, &ScanField::scanned, this, &StockChangeEditor::lookUp);
    connect(choose, &QPushButton::clicked, this, &StockChangeEditor::chooseItem);
    connect(buttons.ok, &QPushButton::clicked, this, &StockChangeEditor::save);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void StockChangeEditor::enter()
{
    startNew();
    // Runs modally until Cancel or another reject closes the dialog; successful saves do not close
    // it.
    exec();
}

void StockChangeEditor::startNew()
{
    m_itemId = 0;
    m_code->clear();
    m_name->clear();
    m_direction->setCurrentText(stock::directionIn);
    // An index of -1 plus a cleared edit text leaves the reason empty, so saving is refused until
    // a reason is chosen or typed.
    m_reason->setCurrentIndex(-1);
    m_reason->clearEditText();
    m_qty->clearValue();
    m_date->setDate(QDate::currentDate());
    m_code->setFocus();
}

void StockChangeEditor::lookUp()
{
    guarded(this, [this] {
        QString refusal;
        const std::optional<stock::FoundItem> item = stock::itemByNumber(m_code->text(), &refusal);
        if (!item) {
            messages::info(this, refusal);
            return;
        }
        // A failed lookup returns early, so an item found before stays chosen.
        m_itemId = item->id;
        m_name->setText(item->name);
    });
}

void StockChangeEditor::chooseItem()
{
    // The chooser is opened in its "biandong" mode, and the callback fills the item's id, code and
    // name.
    m_chooser->choose(chooserMode, [this](const ChosenItem& item) {
        m_itemId = item.id;
        m_code->setText(item.number);
        m_name->setText(item.name);
    });
}

void StockChangeEditor::save()
{
    // The quantity starts at 0. When an earlier check fails, saveAdjustment refuses on that check
    // first, so the 0 never brings up the quantity message.
    stock::Adjustment adjustment{
        m_itemId, m_name->text(), m_direction->currentText(), m_reason->currentText(), 0, m_date->date()};
    // The quantity is read only when the earlier checks pass, so the messages keep their order.
    if (!adjustment.itemName.isEmpty() && !adjustment.direction.trimmed().isEmpty() &&
        !adjustment.reason.trimmed().isEmpty()) {
        const std::optional<double> qty = m_qty->read();
        // When the field cannot be read, the save stops here.
        if (!qty)
            return;
        adjustment.qty = *qty;
    }
    Outcome outcome;
    if (!guarded(this, [&] { outcome = stock::saveAdjustment(adjustment); }))
        return;
    // The message is shown for a refusal as well as for a success.
    messages::info(this, outcome.message);
    // Only a successful save clears the entry; a refused one keeps what was typed so it can be
    // corrected.
    if (outcome.ok)
        startNew();
}
