#pragma once

#include "db/outcome.h"
#include "db/query.h"
#include "goods/items.h"

#include <QDate>

// Special prices: at most one record per item, never changed, only entered and deleted.
namespace goods {

inline const QString noItemChosenText = QStringLiteral("您还未选择商品，请先选择商品！");
inline const QString specialPriceNotPositiveText = QStringLiteral("输入不合法，特价必须大于零！");
inline const QString specialPriceExistsText = QStringLiteral("该商品已经存在特价记录，不能再添加！");

// Records whose item's searched column contains the trimmed text; no order is asked for.
db::Query searchSpecialPrices(SearchField field, const QString& text);

// itemId 0 means no item was chosen. The dates are stored as given, also in reverse order (such a
// record never takes effect).
Outcome addSpecialPrice(qint64 itemId, double price, const QDate& first, const QDate& last);
Outcome deleteSpecialPrice(qint64 recordId);

} // namespace goods
