#pragma once

#include "db/outcome.h"
#include "db/query.h"

#include <QString>
#include <QStringList>

#include <optional>

// The goods master: listing and finding items, the item record the editor works on, the numbering rule
// and the five pick lists.
namespace goods {

// The fixed choices of every goods search box, in their order.
inline const QString byNumber = QStringLiteral("商品编号");
inline const QString byName = QStringLiteral("商品名称");
inline const QString byBarcode = QStringLiteral("条码");
inline const QString allCategories = QStringLiteral("所有类别");

enum class SearchField
{
    Number,
    Name,
    Barcode
};
// The field a selector text stands for; anything unknown searches by number.
SearchField searchFieldOf(const QString& selectorText);

// The pattern that finds a typed text anywhere in a column with "like ? escape '\'": quotes, "%" and
// "_" are plain characters.
QString containsPattern(const QString& typed);

// Items whose searched column contains the trimmed text. An empty text lists every item that has a
// value in that column, in the order they were entered.
db::Query searchItems(SearchField field, const QString& text);
// The category tree's choice: every item for "所有类别", else the items of the categories with that
// name; both ordered by item number.
db::Query itemsOfCategory(const QString& nodeText);

// Category names for the tree and the editor's list, in category id order, with their ids.
struct CategoryEntry
{
    qint64 id = 0;
    QString name;
};
QList<CategoryEntry> categories();

struct Item
{
    qint64 id = 0; // 0 until the item is saved
    QString number;
    QString name;
    qint64 categoryId = 0; // 0: no category chosen
    QString kuanhao;
    QString color;
    QString size;
    QString brand;
    QString unit;
    QString barcode;
    double inPrice = 0;
    double salePrice = 0;
    double qty = 0;
    QString memo;
    bool points = false;
    bool discount = false;
};

std::optional<Item> itemById(qint64 id);

enum class EditMode
{
    Insert,
    Edit
};

inline const QString numberMissingText = QStringLiteral("请输入商品编号！");
inline const QString nameMissingText = QStringLiteral("请输入商品名称！");
inline const QString categoryMissingText = QStringLiteral("请选择商品类别！");
inline const QString numberTakenText = QStringLiteral("您输入的商品编号中已经存在，请重新输入！");
inline const QString barcodeTakenText = QStringLiteral("您输入的商品条码中已经存在，请重新输入！");
inline const QString negativePriceText = QStringLiteral("输入不合法，商品价格不能为负数！");
inline const QString savedText = QStringLiteral("恭喜您，数据保存成功！");
inline const QString ruleSavedText = QStringLiteral("恭喜您，设置成功！");

// Checks and writes the item: a new row in Insert mode (item.id is set), the row item.id in Edit mode.
// The number and the barcode are kept in ASCII (full-width letters and digits become their ASCII twins,
// as a scanner types them); each is compared trimmed and without regard to Latin case against every
// other item, and stored as typed otherwise. Prices may not be negative. The stock is written only when
// the item is made: afterwards only postings move it, by relative updates, so an edit never rewrites it.
Outcome saveItem(Item& item, EditMode mode);
Outcome deleteItem(qint64 id);

// Distinct stored values of the five columns with a pick list.
struct PickLists
{
    QStringList kuanhao;
    QStringList colors;
    QStringList sizes;
    QStringList brands;
    QStringList units;
};
PickLists pickLists();

// The numbering rule: first part "类别编号" or "商品条码", second part "款号" or "尺码".
inline const QString ruleCategory = QStringLiteral("类别编号");
inline const QString ruleBarcode = QStringLiteral("商品条码");
inline const QString ruleKuanhao = QStringLiteral("款号");
inline const QString ruleSize = QStringLiteral("尺码");

struct NumberRule
{
    QString first;
    QString second;
};
NumberRule numberRule();
Outcome setNumberRule(const QString& first, const QString& second);
// The proposed number: category id (empty when none is chosen) or the barcode as typed, followed by
// the trimmed style number or the trimmed size.
QString proposeNumber(const NumberRule& rule, const Item& item);

} // namespace goods
