/*
 * Checks the text helpers with data-driven cases. Each value is rendered in shortest, two-decimal
 * and thousands-separated forms. Dates and stamps must have fixed layouts, and typed numbers are
 * parsed with a success flag.
 */
#include "db/text_format.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TextFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("thousands");
        // The computed 12.5 * 0.85 prints as 10.625 in shortest form, while both two-decimal forms
        // round it up to 10.63.
        QTest::newRow("unformatted sum") << 12.5 * 0.85 << u"10.625"_s << u"10.63"_s << u"10.63"_s;
        QTest::newRow("whole") << 3.0 << u"3"_s << u"3.00"_s << u"3.00"_s;
        QTest::newRow("thousands") << 1234.5 << u"1234.5"_s << u"1234.50"_s << u"1,234.50"_s;
        QTest::newRow("millions negative")
            << -1234567.891 << u"-1234567.891"_s << u"-1234567.89"_s << u"-1,234,567.89"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s << u"0.00"_s << u"0.00"_s;
        // Values that round to zero lose their sign: -0.001 gives 0.00, not -0.00.
        QTest::newRow("tiny negative") << -0.001 << u"-0.001"_s << u"0.00"_s << u"0.00"_s;
        // 0.1 + 0.2 prints as 0.3, so the shortest form does not show every binary digit of the
        // double.
        QTest::newRow("15 digits") << 0.1 + 0.2 << u"0.3"_s << u"0.30"_s << u"0.30"_s;
        QTest::newRow("hundred") << 100.0 << u"100"_s << u"100.00"_s << u"100.00"_s;
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, shortest);
        QFETCH(QString, grid);
        QFETCH(QString, thousands);
        QCOMPARE(text::number(value), shortest);
        QCOMPARE(text::fixed2(value), grid);
        QCOMPARE(text::thousands2(value), thousands);
    }

    void datesAndStamps()
    {
        const QDateTime moment(QDate(2010, 8, 3), QTime(9, 5, 7));
        QCOMPARE(text::longDate(moment.date()), u"2010年08月03日"_s);
        // The stamp is twelve zero-padded digits, year to second, with two digits each.
        QCOMPARE(text::stamp(moment), u"100803090507"_s);
        // A half rounds up here, so 2.5 gives 3.
        QCOMPARE(text::whole(2.5), u"3"_s);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Surrounding spaces are accepted; an empty string, trailing letters, a comma decimal and
        // inf are all refused.
        QTest::newRow("plain") << u" 12.5 "_s << true << 12.5;
        QTest::newRow("negative") << u"-3"_s << true << -3.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("letters") << u"12a"_s << false << 0.0;
        QTest::newRow("comma separator") << u"12,5"_s << false << 0.0;
        QTest::newRow("infinite") << u"inf"_s << false << 0.0;
    }

    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double parsed = 0;
        QCOMPARE(text::parseNumber(typed, &parsed), ok);
        // When parsing fails, the output value is not checked.
        if (ok)
            QCOMPARE(parsed, value);
    }
};

QTEST_MAIN(TextFormatTest)
#include "tst_text_format.moc"
