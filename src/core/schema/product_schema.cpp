#include "schema/product_schema.h"

#include "schema/record_map.h"

using namespace record_map;

ProductSchema ProductSchema::fromMap(const QVariantMap &map)
{
    ProductSchema r;
    r.productID = readText(map, QStringLiteral("productID"));
    r.productName = readText(map, QStringLiteral("productName"));
    r.costPrice = readText(map, QStringLiteral("costPrice"));
    r.sellingPrice = readText(map, QStringLiteral("sellingPrice"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.genInvoiceID = readText(map, QStringLiteral("genInvoiceID"));
    r.tax = readText(map, QStringLiteral("tax"));
    r.categoryID = readText(map, QStringLiteral("categoryID"));
    r.categoryName = readText(map, QStringLiteral("categoryName"));
    r.description = readText(map, QStringLiteral("description"));
    r.image = readText(map, QStringLiteral("image"));
    r.imageTwo = readText(map, QStringLiteral("imageTwo"));
    r.imageThree = readText(map, QStringLiteral("imageThree"));
    r.imageFour = readText(map, QStringLiteral("imageFour"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.barcode = readText(map, QStringLiteral("barcode"));
    r.oldItemsLeft = readText(map, QStringLiteral("oldItemsLeft"));
    r.itemsLeft = readText(map, QStringLiteral("itemsLeft"));
    r.itemsSelected = readText(map, QStringLiteral("itemsSelected"));
    r.alertQuantity = readText(map, QStringLiteral("alertQuantity"));
    r.invoiceProductID = readText(map, QStringLiteral("invoiceProductID"));
    r.invoiceID = readText(map, QStringLiteral("invoiceID"));
    r.unit = readText(map, QStringLiteral("unit"));
    r.expiryDate = readText(map, QStringLiteral("expiryDate"));
    r.views = readInt(map, QStringLiteral("views"));
    r.dateRecord = readText(map, QStringLiteral("dateRecord"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    r.url = readBool(map, QStringLiteral("url"));
    return r;
}

QVariantMap ProductSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("productID"), productID);
    put(m, QStringLiteral("productName"), productName);
    put(m, QStringLiteral("costPrice"), costPrice);
    put(m, QStringLiteral("sellingPrice"), sellingPrice);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("tax"), tax);
    put(m, QStringLiteral("categoryID"), categoryID);
    put(m, QStringLiteral("description"), description);
    put(m, QStringLiteral("image"), image);
    put(m, QStringLiteral("imageTwo"), imageTwo);
    put(m, QStringLiteral("imageThree"), imageThree);
    put(m, QStringLiteral("imageFour"), imageFour);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("barcode"), barcode);
    put(m, QStringLiteral("oldItemsLeft"), oldItemsLeft);
    put(m, QStringLiteral("itemsLeft"), itemsLeft);
    put(m, QStringLiteral("itemsSelected"), itemsSelected);
    put(m, QStringLiteral("alertQuantity"), alertQuantity);
    put(m, QStringLiteral("unit"), unit);
    put(m, QStringLiteral("expiryDate"), expiryDate);
    put(m, QStringLiteral("views"), views);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}

QVariantMap ProductSchema::toLineMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("productID"), productID);
    put(m, QStringLiteral("productName"), productName);
    put(m, QStringLiteral("costPrice"), costPrice);
    put(m, QStringLiteral("sellingPrice"), sellingPrice);
    put(m, QStringLiteral("genInvoiceID"), genInvoiceID);
    put(m, QStringLiteral("tax"), tax);
    put(m, QStringLiteral("categoryID"), categoryID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("itemsSelected"), itemsSelected);
    put(m, QStringLiteral("invoiceProductID"), invoiceProductID);
    put(m, QStringLiteral("invoiceID"), invoiceID);
    put(m, QStringLiteral("dateRecord"), dateRecord);
    put(m, QStringLiteral("createdAt"), createdAt);
    return m;
}
