/*
 * Exercises the member and level functions of the members module against a database that each test
 * sets up by making its own TempStore first. The helpers insert raw rows into t_vip and t_viptype
 * with db::exec, so each test builds only the rows it needs before calling saveMember, changeCard,
 * updateMemberLevels and the query builders. Query builders such as searchMembers return something
 * that db::select runs, and the tests compare the returned fnumber column in the order it comes
 * back.
 */
#include "db/query.h"
#include "members/members.h"
#include "support/temp_store.h"

#include <QTest>

using namespace Qt::StringLiterals;
using members::EditMode;
using members::SearchField;

namespace {

// Inserts a level row and reads max(fid) afterwards to get the new row's id, which the tests then
// pass to member rows and level calls.
qint64 addLevel(const QString& name, double threshold, double discount)
{
    db::exec(u"insert into t_viptype (fname, fjifen, fzhekou) values (?, ?, ?)"_s,
             {name, threshold, discount});
    return db::scalar(u"select max(fid) from t_viptype"_s).toLongLong();
}

// Inserts a member with a fixed sex, where stored goes to fczamt and spent goes to fallamt. With
// the defaults the member has 0 points and sits on level 1. A second member on the same card, in
// any letter case, makes the insert throw db::Error.
qint64 addMember(const QString& number, const QString& name, double points = 0, qint64 level = 1,
                 double stored = 0, double spent = 0)
{
    db::exec(u"insert into t_vip (fnumber, fname, flevelid, fvalue, fsex, fczamt, fallamt) "
             "values (?, ?, ?, ?, '男性', ?, ?)"_s,
             {number, name, level, points, stored, spent});
    return db::scalar(u"select max(fid) from t_vip"_s).toLongLong();
}

// Builds a member with every required field set, so Insert succeeds unless the caller changes it.
// The fixed opening date lets the stored fdate be compared as "2010-08-03".
members::Member newMember(const QString& number)
{
    members::Member member;
    member.number = number;
    member.name = u"张三"_s;
    member.levelName = u"普通会员"_s;
    member.sex = u"男性"_s;
    member.opened = QDate(2010, 8, 3);
    return member;
}

// Collects one field as strings in row order. An empty table gives an empty list, which is what
// the "nothing" search row expects.
QStringList column(const db::Table& table, const QString& field)
{
    QStringList values;
    for (int row = 0; row < table.rowCount(); ++row)
        values << table.value(row, field).toString();
    return values;
}

} // namespace

class MembersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("message");
        // The checks run in this order: each row fails only its own and any later one.
        QTest::newRow("no card") << u"  "_s << QString() << QString() << QString() << members::needCardText;
        QTest::newRow("no name") << u"A1"_s << u" "_s << QString() << QString() << members::needNameText;
        QTest::newRow("no level") << u"A1"_s << u"李四"_s << u"  "_s << QString() << members::needLevelText;
        QTest::newRow("deleted level")
            << u"A1"_s << u"李四"_s << u"金卡"_s << u"女性"_s << members::needLevelText;
        QTest::newRow("no sex") << u"A1"_s << u"李四"_s << u"普通会员"_s << u" "_s << members::needSexText;
        QTest::newRow("card on file")
            << u" V001 "_s << u"李四"_s << u"普通会员"_s << u"女性"_s << members::duplicateCardText;
        QTest::newRow("card on file other case")
            << u"v001"_s << u"李四"_s << u"普通会员"_s << u"女性"_s << members::duplicateCardText;
    }

    // V001 is already on file so the duplicate rows have something to collide with. The final
    // count of 1 shows that a refused save writes no row.
    void saveRefusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, sex);
        QFETCH(QString, message);
        TempStore store;
        addMember(u"V001"_s, u"王五"_s);
        members::Member member;
        member.number = number;
        member.name = name;
        member.levelName = level;
        member.sex = sex;
        // The "deleted level" row names a level that was never added to this store, so an unknown
        // level name is refused with the same text as a blank one.
        const Outcome outcome = members::saveMember(member, EditMode::Insert);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, message);
        QCOMPARE(db::scalar(u"select count(*) from t_vip"_s).toInt(), 1);
    }

    // Card number and level name are trimmed before use: " O'Neil-1 " is stored as "O'Neil-1", and
    // " 金卡 " resolves to the gold level's id. Quotes are stored as typed, dates are written as
    // yyyy-MM-dd with the 29 February birthday kept, and a new member starts with no stored value.
    void addStoresTheMemberWithTheChosenLevel()
    {
        TempStore store;
        const qint64 gold = addLevel(u"金卡"_s, 500, 0.8);
        members::Member member = newMember(u" O'Neil-1 "_s);
        member.name = u"O'Neil"_s;
        member.levelName = u" 金卡 "_s;
        member.points = 12;
        member.birthday = QDate(1980, 2, 29);
        const Outcome outcome = members::saveMember(member, EditMode::Insert);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.message, members::savedText);
        // saveMember writes the new row's id back into the member it was given.
        QVERIFY(member.id > 0);
        const db::Table row = db::select(u"select * from t_vip where fid = ?"_s, {member.id});
        QCOMPARE(row.value(0, u"fnumber"_s).toString(), u"O'Neil-1"_s);
        QCOMPARE(row.value(0, u"fname"_s).toString(), u"O'Neil"_s);
        QCOMPARE(row.value(0, u"flevelid"_s).toLongLong(), gold);
        QCOMPARE(row.value(0, u"fvalue"_s).toDouble(), 12.0);
        QCOMPARE(row.value(0, u"fdate"_s).toString(), u"2010-08-03"_s);
        QCOMPARE(row.value(0, u"fshengri"_s).toString(), u"1980-02-29"_s);
        QCOMPARE(row.value(0, u"fczamt"_s).toDouble(), 0.0);
    }

    // An edit checks the card against other members only. After the edit onto V001 is refused,
    // V002 keeps the name saved just before it and both card numbers stay unchanged.
    void editKeepsCardUnique()
    {
        TempStore store;
        addMember(u"V001"_s, u"王五"_s);
        addMember(u"V002"_s, u"赵六"_s);
        std::optional<members::Member> member = members::memberByCard(u"V002"_s);
        QVERIFY(member);
        // Saving the member under its own card number is no duplicate.
        member->name = u"赵六六"_s;
        QVERIFY(members::saveMember(*member, EditMode::Edit).ok);
        member->number = u"V001"_s;
        const Outcome taken = members::saveMember(*member, EditMode::Edit);
        QVERIFY(!taken.ok);
        QCOMPARE(taken.message, members::duplicateCardText);
        QCOMPARE(column(db::select(u"select fnumber from t_vip order by fid"_s), u"fnumber"_s),
                 (QStringList{u"V001"_s, u"V002"_s}));
        QCOMPARE(db::scalar(u"select fname from t_vip where fnumber = 'V002'"_s).toString(), u"赵六六"_s);
        // The database itself refuses a second member on one card.
        QVERIFY_THROWS_EXCEPTION(db::Error, addMember(u"v002"_s, u"孙七"_s));
    }

    // Deleting a level leaves flevelid on the member, but memberByCard then reports an empty level
    // name. Saving that member is refused and the old id stays on file. An unknown card gives an
    // empty optional.
    void memberOfDeletedLevelOpensWithoutLevel()
    {
        TempStore store;
        const qint64 gold = addLevel(u"金卡"_s, 500, 0.8);
        addMember(u"V001"_s, u"王五"_s, 600, gold);
        QCOMPARE(members::memberByCard(u"V001"_s)->levelName, u"金卡"_s);
        QVERIFY(members::deleteLevel(gold).ok);
        std::optional<members::Member> member = members::memberByCard(u"V001"_s);
        QVERIFY(member);
        QCOMPARE(member->levelName, QString());
        QCOMPARE(members::saveMember(*member, EditMode::Edit).message, members::needLevelText);
        QCOMPARE(db::scalar(u"select flevelid from t_vip"_s).toLongLong(), gold);
        QVERIFY(!members::memberByCard(u"V999"_s));
    }

    // The field goes through the data table as an int and is converted back to SearchField in
    // search(). The text is trimmed, so " 00 " matches every V00x card. "%" and "_" match only
    // themselves rather than acting as LIKE wildcards, a quote is matched literally, and text
    // holding quotes and SQL finds nobody.
    void search_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("card part") << int(SearchField::CardNumber) << u" 00 "_s
                                   << QStringList{u"V001"_s, u"V002"_s, u"V003"_s};
        QTest::newRow("empty lists all") << int(SearchField::CardNumber) << QString()
                                         << QStringList{u"V001"_s, u"V002"_s, u"V003"_s, u"A%1"_s};
        QTest::newRow("percent is a character")
            << int(SearchField::CardNumber) << u"%"_s << QStringList{u"A%1"_s};
        QTest::newRow("name with quote") << int(SearchField::Name) << u"O'N"_s << QStringList{u"V002"_s};
        QTest::newRow("underscore is a character")
            << int(SearchField::Name) << u"_"_s << QStringList{u"V003"_s};
        QTest::newRow("nothing") << int(SearchField::Name) << u"x'); drop table t_vip; --"_s << QStringList{};
    }

    // A search returns rows in the order they were added, so the empty search ends with A%1.
    // allMembers returns rows sorted by card, so A%1 comes first there. Its four rows after the
    // "nothing" row show that the table is still there.
    void search()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QStringList, cards);
        TempStore store;
        addMember(u"V001"_s, u"王五"_s);
        addMember(u"V002"_s, u"O'Neil"_s);
        addMember(u"V003"_s, u"a_b"_s);
        addMember(u"A%1"_s, u"赵六"_s);
        const db::Table found = db::select(members::searchMembers(SearchField(field), text));
        QCOMPARE(column(found, u"fnumber"_s), cards);
        // The search result also carries the level name column ftypename alongside the t_vip
        // fields.
        QVERIFY(found.columnOf(u"ftypename"_s) >= 0);
        QCOMPARE(column(db::select(members::allMembers()), u"fnumber"_s),
                 (QStringList{u"A%1"_s, u"V001"_s, u"V002"_s, u"V003"_s}));
    }

    // Positive, zero and negative balances must all end at exactly 0.
    void clearStoredValue_data()
    {
        QTest::addColumn<double>("stored");
        QTest::newRow("balance") << 1234.5;
        QTest::newRow("zero balance") << 0.0;
        QTest::newRow("overdrawn") << -3.25;
    }

    // Only the named card is cleared, since V002 keeps its 50, and clearing adds no row to
    // t_vipamt.
    void clearStoredValue()
    {
        QFETCH(double, stored);
        TempStore store;
        addMember(u"V001"_s, u"王五"_s, 0, 1, stored);
        addMember(u"V002"_s, u"赵六"_s, 0, 1, 50);
        QVERIFY(members::clearStoredValue(u"V001"_s).ok);
        QCOMPARE(db::scalar(u"select fczamt from t_vip where fnumber = 'V001'"_s).toDouble(), 0.0);
        QCOMPARE(db::scalar(u"select fczamt from t_vip where fnumber = 'V002'"_s).toDouble(), 50.0);
        QCOMPARE(db::scalar(u"select count(*) from t_vipamt"_s).toInt(), 0);
    }

    // A quote in the card number must match that one member and leave V001 in place.
    void deleteMemberLeavesOthers()
    {
        TempStore store;
        addMember(u"V001"_s, u"王五"_s);
        addMember(u"V'2"_s, u"赵六"_s);
        QVERIFY(members::deleteMember(u"V'2"_s).ok);
        QCOMPARE(column(db::select(members::allMembers()), u"fnumber"_s), QStringList{u"V001"_s});
    }

    // The rows fix the order of the checks: blank old card, then blank new card, then a missing
    // old card. The "old before new" row has a missing old card and a taken new card, and it
    // reports the missing old card. The taken check ignores letter case and treats the member's
    // own card as taken. Both cards are trimmed, so " N'9 " is stored as "N'9".
    void changeCard_data()
    {
        QTest::addColumn<QString>("oldCard");
        QTest::addColumn<QString>("newCard");
        QTest::addColumn<QString>("message");
        QTest::newRow("no old") << u" "_s << u"V009"_s << members::needOldCardText;
        QTest::newRow("no new") << u"V001"_s << u" "_s << members::needNewCardText;
        QTest::newRow("old missing, new free") << u"V404"_s << u"V009"_s << members::oldCardMissingText;
        QTest::newRow("old before new") << u"V404"_s << u"V002"_s << members::oldCardMissingText;
        QTest::newRow("new taken") << u"V001"_s << u"V002"_s << members::newCardTakenText;
        QTest::newRow("new taken other case") << u"V001"_s << u"v002"_s << members::newCardTakenText;
        QTest::newRow("same card") << u"V001"_s << u"V001"_s << members::newCardTakenText;
        QTest::newRow("changed") << u" V001 "_s << u" N'9 "_s << members::cardChangedText;
    }

    void changeCard()
    {
        QFETCH(QString, oldCard);
        QFETCH(QString, newCard);
        QFETCH(QString, message);
        TempStore store;
        // The member has 120 points, 88 stored and 300 spent, and these must survive every
        // outcome. Only fnumber changes, and only on success.
        const qint64 id = addMember(u"V001"_s, u"王五"_s, 120, 1, 88, 300);
        addMember(u"V002"_s, u"赵六"_s);
        const Outcome outcome = members::changeCard(oldCard, newCard);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.ok, message == members::cardChangedText);
        const db::Table row = db::select(u"select * from t_vip where fid = ?"_s, {id});
        QCOMPARE(row.value(0, u"fnumber"_s).toString(), outcome.ok ? u"N'9"_s : u"V001"_s);
        QCOMPARE(row.value(0, u"fvalue"_s).toDouble(), 120.0);
        QCOMPARE(row.value(0, u"fczamt"_s).toDouble(), 88.0);
        QCOMPARE(row.value(0, u"fallamt"_s).toDouble(), 300.0);
        QCOMPARE(db::scalar(u"select fnumber from t_vip where fname = '赵六'"_s).toString(), u"V002"_s);
    }

    // Silver needs 100 points and gold 500, and the members hold 50, 100 and 800 points. Updating
    // to gold moves only the 800 member. Updating to silver then moves the 100 and 800 members, so
    // every member at or above the threshold is moved whatever level it is on now. The 50 member
    // stays on level 1, and an unknown level id reports noRecordsText.
    void bulkUpdateMovesHigherMembersDown()
    {
        TempStore store;
        const qint64 silver = addLevel(u"银卡"_s, 100, 0.9);
        const qint64 gold = addLevel(u"金卡"_s, 500, 0.8);
        addMember(u"V001"_s, u"低"_s, 50);
        addMember(u"V002"_s, u"中"_s, 100);
        addMember(u"V003"_s, u"高"_s, 800);
        // Reads the level ids in card order as strings so they compare with QString::number of the
        // ids.
        const auto levelsByCard = [] {
            QStringList values;
            for (const QVariantList& row : db::select(u"select flevelid from t_vip order by fnumber"_s).rows)
                values << row.at(0).toString();
            return values;
        };
        const Outcome up = members::updateMemberLevels(gold);
        QVERIFY(up.ok);
        QCOMPARE(up.message, u"已经成功将符合积分条件的会员更新到【金卡】"_s);
        QCOMPARE(levelsByCard(), (QStringList{u"1"_s, u"1"_s, QString::number(gold)}));
        // The lower level after the higher one takes the gold member down with it.
        QCOMPARE(members::updateMemberLevels(silver).message,
                 u"已经成功将符合积分条件的会员更新到【银卡】"_s);
        QCOMPARE(levelsByCard(), (QStringList{u"1"_s, QString::number(silver), QString::number(silver)}));
        QCOMPARE(members::updateMemberLevels(9999).message, members::noRecordsText);
    }

    // A blank name is refused, and a name holding a quote is saved. The first new id is above 1
    // because level 1 already exists. The discount 0.8333 is stored unrounded and survives a plain
    // re-save. Each refused discount leaves the stored value alone, and the lower bound 0.1 is
    // accepted. levelNames lists levels in the order they were added.
    void levelSave()
    {
        TempStore store;
        members::Level blank;
        blank.name = u"  "_s;
        QCOMPARE(members::saveLevel(blank, EditMode::Insert).message, members::needLevelNameText);
        members::Level level{0, u"钻石'卡"_s, 1000, 0.8333};
        QCOMPARE(members::saveLevel(level, EditMode::Insert).message, members::savedText);
        QVERIFY(level.id > 1);
        QCOMPARE(members::level(level.id)->discount, 0.8333);
        QVERIFY(members::saveLevel(level, EditMode::Edit).ok);
        QCOMPARE(members::level(level.id)->discount, 0.8333);
        // A level discount multiplies every sale price: outside 0.1 to 1 it is refused.
        for (double wrong : {0.0, 0.09, 1.01, 5.0, -0.5}) {
            members::Level bad{level.id, u"钻石'卡"_s, 1000, wrong};
            QCOMPARE(members::saveLevel(bad, EditMode::Edit).message, members::levelDiscountRangeText);
        }
        QCOMPARE(members::level(level.id)->discount, 0.8333);
        members::Level edge{0, u"打一折"_s, 0, 0.1};
        QVERIFY(members::saveLevel(edge, EditMode::Insert).ok);
        QCOMPARE(members::levelNames(), (QStringList{u"普通会员"_s, u"钻石'卡"_s, u"打一折"_s}));
    }

    // Both lists order members by fallamt from highest to lowest (300.5, 25, 10), and a name
    // search for "王" keeps that order. The card search for "2" finds only V002, whose level name
    // ftypename comes back from level 1.
    void consumptionRanksBySpending()
    {
        TempStore store;
        addMember(u"V001"_s, u"王五"_s, 0, 1, 0, 10);
        addMember(u"V002"_s, u"赵六"_s, 0, 1, 0, 300.5);
        addMember(u"V003"_s, u"王七"_s, 0, 1, 0, 25);
        QCOMPARE(column(db::select(members::allConsumption()), u"fnumber"_s),
                 (QStringList{u"V002"_s, u"V003"_s, u"V001"_s}));
        QCOMPARE(column(db::select(members::searchConsumption(SearchField::Name, u"王"_s)), u"fnumber"_s),
                 (QStringList{u"V003"_s, u"V001"_s}));
        QCOMPARE(
            column(db::select(members::searchConsumption(SearchField::CardNumber, u"2"_s)), u"ftypename"_s),
            QStringList{u"普通会员"_s});
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, which is enough because no test here shows a
// widget.
QTEST_GUILESS_MAIN(MembersTest)
#include "tst_members.moc"
