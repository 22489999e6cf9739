#pragma once

#include "schema/purchase_product_schema.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class ServiceDouble;

// Suppliers and purchases of one store, written to the local tables and (when
// a service double is given) to the double's records.
namespace vantro_test {

extern const QString kPurchaseStore;

QVariantMap supplierRow(const QString &id, const QString &name,
                        const QString &store = kPurchaseStore);
// A purchase header; genID is "g-" + id, the invoice number "INV-" + id.
QVariantMap purchaseRow(const QString &id, const QString &supplierID, const QString &total,
                        const QString &amountPaid, const QString &due,
                        const QString &date = QStringLiteral("2023-01-20"));
QList<QVariantMap> purchaseRows(int count, const QString &supplierID);
// A line of the purchase with that genID.
QVariantMap purchaseLine(const QString &ppID, const QString &genID, const QString &productID,
                         const QString &quantity, const QString &costPrice, const QString &tax);

// One line of a purchase as the purchase form fills it.
PurchaseProductSchema purchaseItem(const QString &productID, const QString &available,
                                   const QString &quantity, const QString &cost,
                                   const QString &paid = QStringLiteral("0"),
                                   const QString &selling = QStringLiteral("9"),
                                   const QString &tax = QStringLiteral("0.5"));

void seedSuppliers(ServiceDouble *service, const QList<QVariantMap> &rows);
void seedPurchases(ServiceDouble *service, const QList<QVariantMap> &headers,
                   const QList<QVariantMap> &lines = {});

} // namespace vantro_test
