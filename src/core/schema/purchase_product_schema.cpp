#include "schema/purchase_product_schema.h"

#include "schema/record_map.h"

using namespace record_map;

PurchaseProductSchema PurchaseProductSchema::fromMap(const QVariantMap &map)
{
    PurchaseProductSchema r;
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.purchaseID = readText(map, QStringLiteral("purchaseID"));
    r.supplierID = readText(map, QStringLiteral("supplierID"));
    r.invoiceID = readText(map, QStringLiteral("invoiceID"));
    r.genID = readText(map, QStringLiteral("genID"));
    r.ppID = readText(map, QStringLiteral("ppID"));
    r.date = readText(map, QStringLiteral("date"));
    r.productID = readText(map, QStringLiteral("productID"));
    r.productName = readText(map, QStringLiteral("productName"));
    r.available = readText(map, QStringLiteral("available"));
    r.quantity = readText(map, QStringLiteral("quantity"));
    r.costPrice = readText(map, QStringLiteral("costPrice"));
    r.sellingPrice = readText(map, QStringLiteral("sellingPrice"));
    r.tax = readText(map, QStringLiteral("tax"));
    r.amountPaid = readText(map, QStringLiteral("amountPaid"));
    r.file = readText(map, QStringLiteral("file"));
    r.note = readText(map, QStringLiteral("note"));
    r.total = readText(map, QStringLiteral("total"));
    r.due = readText(map, QStringLiteral("due"));
    r.dateRecord = readText(map, QStringLiteral("dateRecord"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    r.url = readBool(map, QStringLiteral("url"));
    return r;
}

QVariantMap PurchaseProductSchema::toPurchaseMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("purchaseID"), purchaseID);
    put(m, QStringLiteral("supplierID"), supplierID);
    put(m, QStringLiteral("invoiceID"), invoiceID);
    put(m, QStringLiteral("genID"), genID);
    put(m, QStringLiteral("date"), date);
    put(m, QStringLiteral("amountPaid"), amountPaid);
    put(m, QStringLiteral("file"), file);
    put(m, QStringLiteral("note"), note);
    put(m, QStringLiteral("total"), total);
    put(m, QStringLiteral("due"), due);
    put(m, QStringLiteral("dateRecord"), dateRecord);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}

QVariantMap PurchaseProductSchema::toLineMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("genID"), genID);
    put(m, QStringLiteral("ppID"), ppID);
    put(m, QStringLiteral("productID"), productID);
    put(m, QStringLiteral("available"), available);
    put(m, QStringLiteral("quantity"), quantity);
    put(m, QStringLiteral("costPrice"), costPrice);
    put(m, QStringLiteral("sellingPrice"), sellingPrice);
    put(m, QStringLiteral("tax"), tax);
    put(m, QStringLiteral("amountPaid"), amountPaid);
    return m;
}
