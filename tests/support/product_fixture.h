#pragma once

#include "models/invoice_model.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class ServiceDouble;

// Products and categories of one store, written to the local table and (when a
// service double is given) to the double's records, so that a test reads the
// same catalogue online and offline.
namespace vantro_test {

extern const QString kProductStore;

// A product row as both the table and the service keep it. An invalid stock or
// price is left out of the row (a product without stock or price).
QVariantMap productRow(const QString &id, const QString &categoryID, const QString &name,
                       const QVariant &stock, const QVariant &price);

void seedCategory(ServiceDouble *service, const QString &categoryID, const QString &name);
void seedProduct(ServiceDouble *service, const QVariantMap &row);
// An active unit of the store.
void seedUnit(ServiceDouble *service, const QString &unitID, const QString &name);

// The product's local row (empty when there is none).
QVariantMap localProduct(const QString &productID);

// A sale of one product of category "c1", without tax, paid in full.
InvoicePtr oneLineSale(const QString &storeID, const QString &employeeID, const QString &productID,
                       const QString &name, const QString &price, const QString &cost,
                       const QString &quantity);

// The sync queue as "table/id/action", oldest first.
QStringList syncQueue();

} // namespace vantro_test
