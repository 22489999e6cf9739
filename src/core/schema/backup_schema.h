#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One backup-history entry: when a store last backed up.
struct BackupSchema
{
    std::optional<QString> storeID;
    std::optional<QString> backupDate; // column `backup_date`

    static BackupSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
