#include "schema/backup_schema.h"

#include "schema/record_map.h"

using namespace record_map;

BackupSchema BackupSchema::fromMap(const QVariantMap &map)
{
    BackupSchema r;
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.backupDate = readText(map, QStringLiteral("backup_date"));
    return r;
}

QVariantMap BackupSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("backup_date"), backupDate);
    return m;
}
