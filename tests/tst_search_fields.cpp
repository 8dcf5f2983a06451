#include "app/main_window.h"
#include "app/navigation.h"
#include "db/query.h"
#include "db/transaction.h"
#include "goods/item_chooser.h"
#include "members/member_chooser.h"
#include "support/program.h"
#include "widgets/data_grid.h"
#include "widgets/function_page.h"
#include "widgets/number_field.h"
#include "widgets/search_field.h"
#include "widgets/text_limits.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Pages whose line fields take entries, not searches: the counter's card and code fields and the
// settings.
const QStringList entryPages = {u"sale"_s, u"return"_s, u"settings"_s};
// Pages that open a dialog over the page that was there.
const QStringList dialogPages = {u"init"_s, u"backup"_s, u"restore"_s};

// The line fields the operator types into on a page or dialog, without those of the dialogs it owns and
// those inside combo boxes, date fields and number fields.
QList<QLineEdit*> lineFieldsOf(QWidget* root)
{
    QList<QLineEdit*> fields;
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        QWidget* parent = edit->parentWidget();
        if (edit->window() != root->window() || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<NumberField*>(edit))
            continue;
        fields << edit;
    }
    return fields;
}

// Every list holds one row with the code 12345 in it and one without.
void fillShop()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    db::Transaction transaction;
    db::exec(u"insert into t_vip(fnumber,fname,flevelid,fvalue,fallamt,famtcount,fczamt) values "
             u"('12345','欧阳大明',1,10,0,0,0), ('99999','李小红',1,0,0,0,0)"_s);
    db::exec(u"insert into t_item(fnumber,fname,fma,fsaleprice,finprice,fitemtypeid,fqty) values "
             u"('12345','可乐','6901234567892',3,2,1,10), ('A01','雪碧','6900000000001',3,2,1,10)"_s);
    for (const QString& number : {u"12345"_s, u"99999"_s}) {
        const QVariant member = db::scalar(u"select fid from t_vip where fnumber=?"_s, {number});
        const QVariant item = db::scalar(u"select fid from t_item where fnumber=?"_s,
                                         {number == u"12345"_s ? number : u"A01"_s});
        db::exec(u"insert into t_itemtejia(fitemid,ftejia,fdate1,fdate2) values (?,2,?,?)"_s,
                 {item, today, today});
        db::exec(u"insert into t_sale(fnumber,fcardid,fallmoney,fallqty,falljifen,fworker,fdate) "
                 u"values (?,?,3,1,3,'管理员',?)"_s,
                 {u"SN"_s + number, member, now});
        db::exec(u"insert into t_biandong(fitemid,ftype,fmemo,fqty,fdate) values (?,'增加','盘点',1,?)"_s,
                 {item, today});
        db::exec(u"insert into t_vipamt(fcardid,famt,fdate,fmemo) values (?,100,?,'')"_s, {member, now});
        db::exec(u"insert into t_gift(fno,fcardid,fkoujifen,fallqty,fallamt,fdate,fworker) "
                 u"values (?,?,0,1,0,?,'管理员')"_s,
                 {u"ZS"_s + number, member, now});
        db::exec(
            u"insert into t_sale_she(fnumid,fvipid,fyingamt,fyiamt,fyuamt,fsdate) values (?,?,10,0,10,?)"_s,
            {u"SN"_s + number, member, today});
    }
    transaction.commit();
}

struct Shop
{
    Program program;
    MainWindow* window = nullptr;

    Shop()
    {
        program.logInAsAdmin();
        fillShop();
        window = program.mainWindow();
        window->showNormal();
        window->resize(1024, 768);
        QApplication::setActiveWindow(window);
    }

    // Opens the page of a function as its button does.
    FunctionPage* open(const QString& function)
    {
        window->navigate(navigation::groupOf(function)->objectName);
        if (!window->runFunction(function))
            return nullptr;
        QApplication::processEvents();
        return window->page(navigation::function(function)->page);
    }
};

// Puts the text where the operator has clicked, as a paste does: Ctrl+A, then Ctrl+V.
void pasteInto(QWidget* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QCOMPARE(QApplication::focusWidget(), field);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class SearchFieldsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every search box of every page and chooser is the one search field, so none can miss its limit or
    // the reading of full-width codes.
    void everySearchBoxIsTheSearchField()
    {
        Shop shop;
        QStringList searched;
        for (const navigation::Group& group : navigation::groups()) {
            for (const navigation::Function& function : group.functions) {
                if (entryPages.contains(function.page) || dialogPages.contains(function.page))
                    continue;
                FunctionPage* page = shop.open(function.objectName);
                QVERIFY2(page, qPrintable(function.page));
                for (QLineEdit* field : lineFieldsOf(page)) {
                    QVERIFY2(qobject_cast<SearchField*>(field),
                             qPrintable(function.page + u" "_s + field->objectName()));
                    searched << function.page;
                }
            }
        }
        for (QDialog* chooser : {static_cast<QDialog*>(shop.window->findChild<ItemChooser*>()),
                                 static_cast<QDialog*>(shop.window->findChild<MemberChooser*>())}) {
            QVERIFY(chooser);
            const QList<QLineEdit*> fields = lineFieldsOf(chooser);
            QCOMPARE(fields.size(), 1);
            QVERIFY2(qobject_cast<SearchField*>(fields.first()), chooser->metaObject()->className());
        }
        for (const QString& page :
             {u"records"_s, u"receivables"_s, u"goods"_s, u"purchase"_s, u"stockchange"_s, u"stock"_s,
              u"special"_s, u"members"_s, u"gifts"_s, u"topup"_s, u"accounts"_s, u"statmembers"_s})
            QVERIFY2(searched.contains(page), qPrintable(page));
    }

    void searchBoxTakesPastesAndFullWidthCodes_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("grid");
        // Rows the code 12345 typed full-width finds with the page's first choice; -1 where the page
        // searches no codes.
        QTest::addColumn<int>("found");
        QTest::newRow("每日明细") << u"bsSkinButton23"_s << u"DBGridEh4"_s << 1;
        QTest::newRow("应收管理") << u"bsSkinButton32"_s << u"DBGridEh28"_s << 1;
        QTest::newRow("商品资料") << u"bsSkinButton4"_s << u"DBGridEh8"_s << 1;
        QTest::newRow("采购进货") << u"bsSkinButton5"_s << u"DBGridEh9"_s << -1;
        QTest::newRow("库存异动") << u"bsSkinButton6"_s << u"DBGridEh10"_s << 1;
        QTest::newRow("当前库存") << u"bsSkinButton7"_s << u"DBGridEh11"_s << 1;
        QTest::newRow("特价管理") << u"bsSkinButton25"_s << u"DBGridEh26"_s << 1;
        QTest::newRow("会员资料") << u"bsSkinButton8"_s << u"DBGridEh5"_s << 1;
        QTest::newRow("礼品赠送") << u"bsSkinButton9"_s << u"DBGridEh6"_s << 1;
        QTest::newRow("会员充值") << u"bsSkinButton31"_s << u"DBGridEh27"_s << 1;
        QTest::newRow("收支管理") << u"bsSkinButton10"_s << u"DBGridEh12"_s << -1;
        QTest::newRow("会员消费排行") << u"bsSkinButton11"_s << u"DBGridEh13"_s << 1;
    }

    // A paste far longer than any search is cut to the search's length and searched without a word from
    // the database; a code typed full-width finds what its ASCII form finds.
    void searchBoxTakesPastesAndFullWidthCodes()
    {
        QFETCH(QString, function);
        QFETCH(QString, grid);
        QFETCH(int, found);
        Shop shop;
        FunctionPage* page = shop.open(function);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowActive(shop.window));
        const QList<QLineEdit*> fields = lineFieldsOf(page);
        QCOMPARE(fields.size(), 1);
        QLineEdit* field = fields.first();
        auto* list = child<DataGrid>(page, grid);
        QVERIFY(list);

        pasteInto(field, u"%_长文本"_s.repeated(17000 / 5));
        QCOMPARE(field->text().size(), limits::search);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(shop.program.log().boxes.isEmpty(), qPrintable(shop.program.log().texts().join(u'/')));
        QCOMPARE(list->rowCount(), 0);

        if (found < 0)
            return;
        pasteInto(field, u"１２３４５"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(shop.program.log().boxes.isEmpty(), qPrintable(shop.program.log().texts().join(u'/')));
        QCOMPARE(list->rowCount(), found);
    }
};

QTEST_MAIN(SearchFieldsTest)
#include "tst_search_fields.moc"
