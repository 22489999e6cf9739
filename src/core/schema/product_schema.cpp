#include "schema/product_schema.h"

#include "schema/record_map.h"

#include <QHash>

using namespace record_map;

namespace {
using TextField = std::optional<QString> ProductSchema::*;

// The text fields by their keys.
const QHash<QString, TextField> &textFields()
{
    static const QHash<QString, TextField> fields{
        {QStringLiteral("productID"), &ProductSchema::productID},
        {QStringLiteral("productName"), &ProductSchema::productName},
        {QStringLiteral("costPrice"), &ProductSchema::costPrice},
        {QStringLiteral("sellingPrice"), &ProductSchema::sellingPrice},
        {QStringLiteral("employeeID"), &ProductSchema::employeeID},
        {QStringLiteral("genInvoiceID"), &ProductSchema::genInvoiceID},
        {QStringLiteral("tax"), &ProductSchema::tax},
        {QStringLiteral("categoryID"), &ProductSchema::categoryID},
        {QStringLiteral("categoryName"), &ProductSchema::categoryName},
        {QStringLiteral("description"), &ProductSchema::description},
        {QStringLiteral("image"), &ProductSchema::image},
        {QStringLiteral("imageTwo"), &ProductSchema::imageTwo},
        {QStringLiteral("imageThree"), &ProductSchema::imageThree},
        {QStringLiteral("imageFour"), &ProductSchema::imageFour},
        {QStringLiteral("storeID"), &ProductSchema::storeID},
        {QStringLiteral("barcode"), &ProductSchema::barcode},
        {QStringLiteral("oldItemsLeft"), &ProductSchema::oldItemsLeft},
        {QStringLiteral("itemsLeft"), &ProductSchema::itemsLeft},
        {QStringLiteral("itemsSelected"), &ProductSchema::itemsSelected},
        {QStringLiteral("alertQuantity"), &ProductSchema::alertQuantity},
        {QStringLiteral("invoiceProductID"), &ProductSchema::invoiceProductID},
        {QStringLiteral("invoiceID"), &ProductSchema::invoiceID},
        {QStringLiteral("unit"), &ProductSchema::unit},
        {QStringLiteral("expiryDate"), &ProductSchema::expiryDate},
        {QStringLiteral("dateRecord"), &ProductSchema::dateRecord},
        {QStringLiteral("createdAt"), &ProductSchema::createdAt},
        {QStringLiteral("updatedAt"), &ProductSchema::updatedAt},
    };
    return fields;
}
} // namespace

ProductSchema ProductSchema::fromMap(const QVariantMap &map)
{
    // One walk over the map, each key found by its hash: a search converts
    // thousands of rows, and a lookup of every field by name cost about as
    // much as the query that read them.
    ProductSchema r;
    const QHash<QString, TextField> &texts = textFields();
    for (auto it = map.cbegin(), end = map.cend(); it != end; ++it) {
        const QString &key = it.key();
        if (const auto text = texts.constFind(key); text != texts.cend())
            r.*text.value() = textOf(it.value());
        else if (key == QLatin1String("views"))
            r.views = intOf(it.value());
        else if (key == QLatin1String("url"))
            r.url = boolOf(it.value());
    }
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
