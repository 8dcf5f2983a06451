#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Members, their levels and card numbers: the rules and statements behind the member tab, the member
// and level editors, the card change, the member chooser and the member consumption list.
namespace members {

inline const QString noRecordsText = QStringLiteral("没有显示的记录！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");
inline const QString needCardText = QStringLiteral("请输入会员卡号！");
inline const QString needNameText = QStringLiteral("请输入会员姓名！");
inline const QString needLevelText = QStringLiteral("请选择会员等级！");
inline const QString needSexText = QStringLiteral("请选择会员性别！");
inline const QString duplicateCardText = QStringLiteral("您输入的会员卡号中已经存在，请重新输入！");
inline const QString needLevelNameText = QStringLiteral("请输入等级名称！");
inline const QString levelDiscountRangeText = QStringLiteral("输入不合法，您只能输入0.1-1之间的数字！");
inline const QString needOldCardText = QStringLiteral("请输入旧的会员卡号！");
inline const QString needNewCardText = QStringLiteral("请输入新的会员卡号！");
inline const QString oldCardMissingText = QStringLiteral("对不起，您输入的旧会员卡号系统中不存在，请检查！");
inline const QString newCardTakenText = QStringLiteral("对不起，您输入的新会员卡号系统中已经存在，请检查！");
inline const QString cardChangedText = QStringLiteral("恭喜您，换卡成功！");

// An editor either adds records one after another or changes the one it was opened on.
enum class EditMode
{
    Insert,
    Edit
};

// What the member lists search in: the card number or the name.
enum class SearchField
{
    CardNumber,
    Name
};

// One member as the member editor shows it. The level travels as its name: the editor lists names and
// the save turns the chosen name into the level id.
struct Member
{
    qint64 id = 0; // 0 until the database gave it one
    QString number;
    QString name;
    QString levelName;
    double points = 0;
    QString sex;
    QString phone;
    QString address;
    QDate opened;
    QDate birthday;
    QString memo;
};

// Card numbers are kept and looked up in ASCII (full-width letters and digits read as their twins),
// because a card reader or scanner types ASCII.

// Members whose card number or name contains the text (trimmed), from view_vip.
db::Query searchMembers(SearchField field, const QString& text);
// Every member, by card number, as the chooser's "全部" lists them.
db::Query allMembers();
// The names of the levels in the order they were made, for the editor's level list.
QStringList levelNames();
// The member with this card number; its level name is empty when its level no longer exists.
std::optional<Member> memberByCard(const QString& number);
// Checks the member and writes it. On success, member.id holds the member's id.
Outcome saveMember(Member& member, EditMode mode);
Outcome deleteMember(const QString& number);
// Sets the member's stored-value balance to 0. No top-up record is written for the cleared amount.
Outcome clearStoredValue(const QString& number);
// Gives the member the new card number; the id, points, balances and history stay with the member.
Outcome changeCard(const QString& oldNumber, const QString& newNumber);

struct Level
{
    qint64 id = 0;
    QString name;
    qint64 threshold = 0;
    double discount = 1;
};

db::Query levels();
std::optional<Level> level(qint64 id);
// Checks the level (a name; a discount between 0.1 and 1, as a sale multiplies the price by it) and
// writes it.
Outcome saveLevel(Level& level, EditMode mode);
// Members of the level keep its id.
Outcome deleteLevel(qint64 id);
// Every member whose points reach the level's threshold gets the level, whatever level it had before.
Outcome updateMemberLevels(qint64 levelId);

// The member consumption list, from view_vip1, ranked by total spending.
db::Query searchConsumption(SearchField field, const QString& text);
db::Query allConsumption();

} // namespace members
