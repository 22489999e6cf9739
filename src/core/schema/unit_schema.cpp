/*
 * Maps a `units` row to a UnitSchema and back. All seven fields are text. A missing or null key
 * stays absent, and toMap writes only the fields that are present.
 */
#include "schema/unit_schema.h"

#include "schema/record_map.h"

using namespace record_map;

UnitSchema UnitSchema::fromMap(const QVariantMap &map)
{
    UnitSchema r;
    r.unitID = readText(map, QStringLiteral("unitID"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.unit = readText(map, QStringLiteral("unit"));
    r.description = readText(map, QStringLiteral("description"));
    r.status = readText(map, QStringLiteral("status"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    return r;
}

// The key set matches fromMap exactly, so the round trip is lossless.
QVariantMap UnitSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("unitID"), unitID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("unit"), unit);
    put(m, QStringLiteral("description"), description);
    put(m, QStringLiteral("status"), status);
    put(m, QStringLiteral("createdAt"), createdAt);
    return m;
}
