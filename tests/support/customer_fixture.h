#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class ServiceDouble;

// Customer rows for tests: every column filled, totals "1500.0" spent and
// "5" owed, created kCustomerCreated and updated kCustomerUpdated.
namespace vantro_test {

// Inline, so that a test's own constants made from them are made after them.
inline const QString kCustomerStore = QStringLiteral("store-1");
inline const QString kCustomerCreated = QStringLiteral("June 1, 2023 8:00 AM");
inline const QString kCustomerUpdated = QStringLiteral("June 2, 2023 9:00 AM");

QVariantMap customerRow(const QString &id, const QString &store, const QString &name);
// `count` customers "C000", "C001", ... named "Customer 0", ... of the store.
QList<QVariantMap> customerRows(int count, const QString &store = kCustomerStore);
// Held by the double, read by the store's token.
void seedServiceCustomers(ServiceDouble &service, const QList<QVariantMap> &rows);
// Stored in the local `customers` table.
void seedLocalCustomers(const QList<QVariantMap> &rows);

} // namespace vantro_test
