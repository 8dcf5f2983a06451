#include "support/program.h"
#include "widgets/number_field.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The one field every number is typed into: what a Chinese input method types counts as its ASCII
// twin, and nothing is changed silently.
class NumberFieldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("refusal");
        const QString notNumber = u"输入不合法，单价必须是数字！"_s;
        const QString notWhole = u"输入不合法，单价必须是整数！"_s;
        const QString outside = u"输入不合法，单价必须在-1000到999999999之间！"_s;
        QTest::newRow("plain") << u"12.5"_s << false << 12.5 << QString();
        QTest::newRow("blanks") << u" 3 "_s << false << 3.0 << QString();
        QTest::newRow("full-width digits and point") << u"１２．５"_s << false << 12.5 << QString();
        QTest::newRow("full-width digits, ASCII point") << u"１２.５"_s << false << 12.5 << QString();
        QTest::newRow("full-width minus") << u"－３"_s << false << -3.0 << QString();
        QTest::newRow("ideographic space") << u"\u3000７"_s << false << 7.0 << QString();
        QTest::newRow("many decimals kept") << u"16.271125"_s << false << 16.271125 << QString();
        QTest::newRow("whole keeps the point") << u"1.005"_s << true << 0.0 << notWhole;
        QTest::newRow("whole keeps the minus") << u"-5"_s << true << -5.0 << QString();
        QTest::newRow("letters") << u"12a"_s << false << 0.0 << notNumber;
        QTest::newRow("comma separator") << u"1,5"_s << false << 0.0 << notNumber;
        QTest::newRow("empty") << QString() << false << 0.0 << notNumber;
        QTest::newRow("too large") << u"1000000000"_s << false << 0.0 << outside;
        QTest::newRow("too small") << u"-1000.5"_s << false << 0.0 << outside;
        QTest::newRow("infinite") << u"inf"_s << false << 0.0 << notNumber;
    }

    void reads()
    {
        QFETCH(QString, typed);
        QFETCH(bool, whole);
        QFETCH(double, value);
        QFETCH(QString, refusal);
        MessageLog log;
        NumberField field(u"单价"_s);
        field.setRange(-1000, 999999999);
        field.setWholeNumbers(whole);
        field.setText(typed);
        const std::optional<double> read = field.read();
        QCOMPARE(field.refusal(), refusal);
        if (refusal.isEmpty()) {
            QVERIFY(read);
            QCOMPARE(*read, value);
            QVERIFY(log.boxes.isEmpty());
        } else {
            QVERIFY(!read);
            // The operator is told, and the text stays as typed for correction.
            QCOMPARE(log.texts(), QStringList{refusal});
            QCOMPARE(field.text(), typed);
        }
    }

    void showsStoredValuesExactly()
    {
        NumberField field(u"参考售价"_s);
        for (double stored : {1.125, 10.625, 8.5, 0.3333333, 1234567.89, -0.5}) {
            field.setValue(stored);
            QCOMPARE(field.value().value_or(-1), stored);
        }
        field.clearValue();
        QVERIFY(!field.value());
        field.setEmptyValue(0.0);
        QCOMPARE(field.value().value_or(-1), 0.0);
    }
};

QTEST_MAIN(NumberFieldTest)
#include "tst_number_field.moc"
