#pragma once

#include "db/outcome.h"
#include "db/query.h"

// The flat category list of the goods.
namespace goods {

inline const QString categoryNameMissingText = QStringLiteral("请输入商品类别名称！");

// Every category with its id, name and "隶属于", in id order.
db::Query categoryList();
// A new category when id is 0 (id is set to the new row's), else renames category id.
Outcome saveCategory(qint64& id, const QString& name);
// Items of the category keep their category id.
Outcome deleteCategory(qint64 id);

} // namespace goods
