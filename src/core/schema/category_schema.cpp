#include "schema/category_schema.h"

#include "schema/record_map.h"

using namespace record_map;

CategorySchema CategorySchema::fromMap(const QVariantMap &map)
{
    CategorySchema r;
    r.categoryID = readText(map, QStringLiteral("categoryID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.category = readText(map, QStringLiteral("category"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.image = readText(map, QStringLiteral("image"));
    r.url = readBool(map, QStringLiteral("url"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.updatedAt = readText(map, QStringLiteral("updatedAt"));
    return r;
}

QVariantMap CategorySchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("categoryID"), categoryID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("category"), category);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("image"), image);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("updatedAt"), updatedAt);
    return m;
}
