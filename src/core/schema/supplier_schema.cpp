/*
 * Maps a `suppliers` row or a service answer to a SupplierSchema and back. Every field is text
 * read with readText, so a missing or null key stays absent. toMap writes the same nine keys that
 * fromMap reads, skipping absent fields, so an unset field never overwrites a column.
 */
#include "schema/supplier_schema.h"

#include "schema/record_map.h"

using namespace record_map;

SupplierSchema SupplierSchema::fromMap(const QVariantMap &map)
{
    SupplierSchema r;
    r.supplierID = readText(map, QStringLiteral("supplierID"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.supplier = readText(map, QStringLiteral("supplier"));
    r.mobile = readText(map, QStringLiteral("mobile"));
    r.address = readText(map, QStringLiteral("address"));
    r.email = readText(map, QStringLiteral("email"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    return r;
}

// The keys match fromMap one for one, so fromMap(toMap()) returns every present field.
QVariantMap SupplierSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("supplierID"), supplierID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("supplier"), supplier);
    put(m, QStringLiteral("mobile"), mobile);
    put(m, QStringLiteral("address"), address);
    put(m, QStringLiteral("email"), email);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}
