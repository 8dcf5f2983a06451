#pragma once

#include "goods/dated_list_page.h"

class DeliveryDialog;
class SupplierListDialog;

// "采购进货管理": the stored stock-in rows within dates, their deletion, the delivery entry and the
// suppliers.
class PurchasePage : public DatedListPage
{
    Q_OBJECT
public:
    explicit PurchasePage(QWidget* parent = nullptr);

protected:
    db::Query listQuery(const QString& fieldChoice, const QString& text, const QDate& from,
                        const QDate& to) const override;
    db::Query allQuery() const override;

private:
    void enterDelivery();

    DeliveryDialog* m_delivery;
    SupplierListDialog* m_suppliers;
};
