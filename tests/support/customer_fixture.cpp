/*
 * Builds customer rows for tests and places them either in the service double's records or in the
 * local database. Every row comes from customerRow, so all rows share the same fixed columns.
 * customerRows feeds both seeding functions.
 */
#include "customer_fixture.h"

#include "await.h"
#include "service_double.h"

#include "helper/db_helper.h"

namespace vantro_test {

QVariantMap customerRow(const QString &id, const QString &store, const QString &name)
{
    return {{"customerID", id},
            {"storeID", store},
            {"name", name},
            {"employeeID", "emp-1"},
            {"mobile", "0801"},
            {"address", "1 Main St"},
            {"gender", "Female"},
            {"email", "a@b.test"},
            {"totalSpent", "1500.0"},
            {"debt", "5"},
            {"createdAt", kCustomerCreated},
            {"updatedAt", kCustomerUpdated}};
}

QList<QVariantMap> customerRows(int count, const QString &store)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i) {
        // The id is the index padded with zeros to three digits, so index 7 gives "C007". Index
        // 1000 gives "C1000".
        rows.append(customerRow(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), store,
                                QStringLiteral("Customer %1").arg(i)));
    }
    return rows;
}

void seedServiceCustomers(ServiceDouble &service, const QList<QVariantMap> &rows)
{
    // Rows are keyed by customerID, so a repeated id replaces the row stored before it.
    for (const QVariantMap &row : rows)
        service.records["customers"].insert(row.value("customerID").toString(), row);
}

void seedLocalCustomers(const QList<QVariantMap> &rows)
{
    await(DBHelper::batchInsert(QStringLiteral("customers"), rows));
}

} // namespace vantro_test
