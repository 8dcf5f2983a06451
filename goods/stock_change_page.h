/*
 * Declares the stock adjustment page: a dated adjustment list whose queries come from stock, plus
 * an editor for new adjustments.
 */
#pragma once

#include "goods/dated_list_page.h"

class StockChangeEditor;

// "库存商品变动管理": stock adjustments within dates, their entry and deletion.
class StockChangePage : public DatedListPage
{
    Q_OBJECT
public:
    explicit StockChangePage(QWidget* parent = nullptr);

protected:
    db::Query listQuery(const QString& fieldChoice, const QString& text, const QDate& from,
                        const QDate& to) const override;
    db::Query allQuery() const override;

private:
    StockChangeEditor* m_editor;
};
