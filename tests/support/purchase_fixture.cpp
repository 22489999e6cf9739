/*
 * Builds supplier rows, purchase header rows and purchase line rows as maps keyed by column name,
 * plus purchase-form items, for the fixed store kPurchaseStore. The seed functions first write the
 * rows to the local tables through DBHelper::batchInsert and wait for each insert. After that they
 * copy the same rows into the service double's records, keyed by the row's identifier. Tests can
 * then check that the device and the service start out holding the same data.
 */
#include "purchase_fixture.h"

#include "await.h"
#include "service_double.h"

#include "helper/db_helper.h"

namespace vantro_test {

const QString kPurchaseStore = QStringLiteral("store-1"); // the product fixture's store

QVariantMap supplierRow(const QString &id, const QString &name, const QString &store)
{
    return {{"supplierID", id},
            {"storeID", store},
            {"employeeID", "emp-1"},
            {"supplier", name},
            {"mobile", "0802 555"},
            {"address", "4 Dock Road"},
            {"email", "sales@" + id + ".test"},
            {"createdAt", "January 1, 2023 9:00 AM"},
            {"updatedAt", "January 1, 2023 9:00 AM"}};
}

QVariantMap purchaseRow(const QString &id, const QString &supplierID, const QString &total,
                        const QString &amountPaid, const QString &due, const QString &date)
{
    // The store is always kPurchaseStore, dateRecord repeats date, and createdAt is fixed whatever
    // date is given.
    return {{"purchaseID", id},
            {"storeID", kPurchaseStore},
            {"employeeID", "emp-1"},
            {"supplierID", supplierID},
            {"invoiceID", "INV-" + id},
            {"genID", "g-" + id},
            {"date", date},
            {"total", total},
            {"amountPaid", amountPaid},
            {"due", due},
            {"file", ""},
            {"note", ""},
            {"dateRecord", date},
            {"createdAt", "January 20, 2023 9:00 AM"}};
}

QList<QVariantMap> purchaseRows(int count, const QString &supplierID)
{
    QList<QVariantMap> rows;
    // Identifiers are padded to three digits, so i = 7 gives "P007" with genID "g-P007". Sorted as
    // text, they stay in numeric order up to 999. Every row is fully paid: total 10.0, paid 10.0,
    // due 0.0.
    for (int i = 0; i < count; ++i)
        rows.append(purchaseRow(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), supplierID,
                                "10.0", "10.0", "0.0"));
    return rows;
}

QVariantMap purchaseLine(const QString &ppID, const QString &genID, const QString &productID,
                         const QString &quantity, const QString &costPrice, const QString &tax)
{
    // available, sellingPrice and amountPaid are fixed. Only the identifiers, quantity, cost and
    // tax vary.
    return {{"ppID", ppID},           {"storeID", kPurchaseStore}, {"genID", genID},
            {"productID", productID}, {"available", "0"},          {"quantity", quantity},
            {"costPrice", costPrice}, {"sellingPrice", "9.0"},     {"tax", tax},
            {"amountPaid", "0"}};
}

PurchaseProductSchema purchaseItem(const QString &productID, const QString &available,
                                   const QString &quantity, const QString &cost,
                                   const QString &paid, const QString &selling, const QString &tax)
{
    // Only the members set below are filled; every other member of the schema keeps its default.
    PurchaseProductSchema line;
    line.productID = productID;
    line.available = available;
    line.quantity = quantity;
    line.costPrice = cost;
    line.sellingPrice = selling;
    line.tax = tax;
    line.amountPaid = paid;
    return line;
}

void seedSuppliers(ServiceDouble *service, const QList<QVariantMap> &rows)
{
    // The local insert is awaited even when no double is given, so a null service still seeds the
    // device.
    await(DBHelper::batchInsert(QStringLiteral("suppliers"), rows));
    if (service) {
        // Rows are keyed by supplierID, so a repeated id replaces the earlier row in the double.
        for (const QVariantMap &row : rows)
            service->records["suppliers"].insert(row.value("supplierID").toString(), row);
    }
}

void seedPurchases(ServiceDouble *service, const QList<QVariantMap> &headers,
                   const QList<QVariantMap> &lines)
{
    // Empty lists skip the insert call altogether.
    if (!headers.isEmpty())
        await(DBHelper::batchInsert(QStringLiteral("purchases"), headers));
    if (!lines.isEmpty())
        await(DBHelper::batchInsert(QStringLiteral("purchase_products"), lines));
    // With no double, only the local tables are seeded.
    if (!service)
        return;
    for (const QVariantMap &row : headers)
        service->records["purchases"].insert(row.value("purchaseID").toString(), row);
    for (const QVariantMap &row : lines)
        service->records["purchase_products"].insert(row.value("ppID").toString(), row);
}

} // namespace vantro_test
