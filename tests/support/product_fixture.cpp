#include "product_fixture.h"

#include "await.h"
#include "service_double.h"

#include "helper/db_helper.h"

namespace vantro_test {

const QString kProductStore = QStringLiteral("store-1");

QVariantMap productRow(const QString &id, const QString &categoryID, const QString &name,
                       const QVariant &stock, const QVariant &price)
{
    QVariantMap row{{QStringLiteral("productID"), id},
                    {QStringLiteral("storeID"), kProductStore},
                    {QStringLiteral("categoryID"), categoryID},
                    {QStringLiteral("productName"), name},
                    {QStringLiteral("costPrice"), QStringLiteral("1")},
                    {QStringLiteral("tax"), QStringLiteral("0")},
                    {QStringLiteral("alertQuantity"), QStringLiteral("1")},
                    {QStringLiteral("itemsSelected"), QStringLiteral("0")},
                    {QStringLiteral("expiryDate"), QStringLiteral("2999-01-01")},
                    {QStringLiteral("createdAt"), QStringLiteral("January 1, 2024 9:00 AM")}};
    if (stock.isValid()) {
        row.insert(QStringLiteral("itemsLeft"), stock);
        row.insert(QStringLiteral("oldItemsLeft"), stock);
    }
    if (price.isValid())
        row.insert(QStringLiteral("sellingPrice"), price);
    return row;
}

void seedCategory(ServiceDouble *service, const QString &categoryID, const QString &name)
{
    const QVariantMap row{{QStringLiteral("categoryID"), categoryID},
                          {QStringLiteral("storeID"), kProductStore},
                          {QStringLiteral("category"), name}};
    await(DBHelper::insert(QStringLiteral("categories"), row));
    if (service)
        service->records[QStringLiteral("categories")].insert(categoryID, row);
}

void seedUnit(ServiceDouble *service, const QString &unitID, const QString &name)
{
    const QVariantMap row{{QStringLiteral("unitID"), unitID},
                          {QStringLiteral("storeID"), kProductStore},
                          {QStringLiteral("unit"), name},
                          {QStringLiteral("employeeID"), kProductStore},
                          {QStringLiteral("description"), QStringLiteral("d")},
                          {QStringLiteral("status"), QStringLiteral("Active")},
                          {QStringLiteral("createdAt"), QStringLiteral("January 1, 2024 9:00 AM")}};
    await(DBHelper::insert(QStringLiteral("units"), row));
    if (service)
        service->records[QStringLiteral("units")].insert(unitID, row);
}

void seedProduct(ServiceDouble *service, const QVariantMap &row)
{
    await(DBHelper::insert(QStringLiteral("products"), row));
    if (!service)
        return;
    // The service answers its fields as text.
    QVariantMap served;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        served.insert(it.key(), it.value().toString());
    service->records[QStringLiteral("products")].insert(row.value("productID").toString(), served);
}

QVariantMap localProduct(const QString &productID)
{
    const auto rows = await(DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM products WHERE productID = ?"), {productID}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QStringList syncQueue()
{
    QStringList entries;
    const auto rows = await(DBHelper::rawQuery(
        QStringLiteral("SELECT tableName, dataID, action FROM sync_history ORDER BY syncID")));
    for (const QVariantMap &row : rows)
        entries.append(row.value("tableName").toString() + "/" + row.value("dataID").toString() +
                       "/" + row.value("action").toString());
    return entries;
}

InvoicePtr oneLineSale(const QString &storeID, const QString &employeeID, const QString &productID,
                       const QString &name, const QString &price, const QString &cost,
                       const QString &quantity)
{
    ProductSchema line;
    line.productID = productID;
    line.productName = name;
    line.categoryID = QStringLiteral("c1");
    line.sellingPrice = price;
    line.costPrice = cost;
    line.tax = QStringLiteral("0");
    line.itemsSelected = quantity;
    auto invoice = std::make_shared<InvoiceSchema>();
    invoice->storeID = storeID;
    invoice->employeeID = employeeID;
    invoice->products = {line};
    invoice->amount = Money::parse(price) * quantity.toLongLong();
    invoice->totalPaid = invoice->amount;
    invoice->balanceLeft = Money();
    return invoice;
}

} // namespace vantro_test
