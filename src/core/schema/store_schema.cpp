/*
 * Builds a StoreSchema from a `stores` row or a service answer and turns it back into a column map
 * through the record_map helpers. Any missing or null key leaves its field absent, and toMap emits
 * only the fields that are present. The key sets differ: employeeID, version, jwt and url are read
 * but never written, and logoFile is neither read nor written.
 */
#include "schema/store_schema.h"

#include "schema/record_map.h"

using namespace record_map;

StoreSchema StoreSchema::fromMap(const QVariantMap &map)
{
    StoreSchema r;
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.storeName = readText(map, QStringLiteral("storeName"));
    r.storeSlug = readText(map, QStringLiteral("storeSlug"));
    r.address = readText(map, QStringLiteral("address"));
    r.country = readText(map, QStringLiteral("country"));
    r.state = readText(map, QStringLiteral("state"));
    r.city = readText(map, QStringLiteral("city"));
    r.zipCode = readText(map, QStringLiteral("zipCode"));
    r.mobile = readText(map, QStringLiteral("mobile"));
    r.owner = readText(map, QStringLiteral("owner"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.email = readText(map, QStringLiteral("email"));
    r.logo = readText(map, QStringLiteral("logo"));
    r.currency = readText(map, QStringLiteral("currency"));
    r.gender = readText(map, QStringLiteral("gender"));
    r.invoiceFooter = readText(map, QStringLiteral("invoiceFooter"));
    r.about = readText(map, QStringLiteral("about"));
    r.deliveryPolicy = readText(map, QStringLiteral("deliveryPolicy"));
    r.paypalClientID = readText(map, QStringLiteral("paypalClientID"));
    r.paystackKey = readText(map, QStringLiteral("paystackKey"));
    // The payment switches are read as integers, so 1, "1", "1.0" and true all give 1.
    r.usePaypal = readInt(map, QStringLiteral("usePaypal"));
    r.usePaystack = readInt(map, QStringLiteral("usePaystack"));
    // The field named updateCount comes from the key "count".
    r.updateCount = readInt(map, QStringLiteral("count"));
    r.version = readText(map, QStringLiteral("version"));
    r.password = readText(map, QStringLiteral("password"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    r.jwt = readText(map, QStringLiteral("jwt"));
    // url reads as true only for a boolean true, a nonzero number, or the text "true" or "1".
    r.url = readBool(map, QStringLiteral("url"));
    return r;
}

// Every key written here uses the same name as in fromMap, so fromMap(toMap()) gives back each
// written field unchanged.
QVariantMap StoreSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("storeName"), storeName);
    put(m, QStringLiteral("storeSlug"), storeSlug);
    put(m, QStringLiteral("address"), address);
    put(m, QStringLiteral("country"), country);
    put(m, QStringLiteral("state"), state);
    put(m, QStringLiteral("city"), city);
    put(m, QStringLiteral("zipCode"), zipCode);
    put(m, QStringLiteral("mobile"), mobile);
    put(m, QStringLiteral("owner"), owner);
    put(m, QStringLiteral("email"), email);
    put(m, QStringLiteral("logo"), logo);
    put(m, QStringLiteral("currency"), currency);
    put(m, QStringLiteral("gender"), gender);
    put(m, QStringLiteral("invoiceFooter"), invoiceFooter);
    put(m, QStringLiteral("about"), about);
    put(m, QStringLiteral("deliveryPolicy"), deliveryPolicy);
    put(m, QStringLiteral("paypalClientID"), paypalClientID);
    put(m, QStringLiteral("paystackKey"), paystackKey);
    // The switches go into the map as integers, not text.
    put(m, QStringLiteral("usePaypal"), usePaypal);
    put(m, QStringLiteral("usePaystack"), usePaystack);
    put(m, QStringLiteral("password"), password);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}
