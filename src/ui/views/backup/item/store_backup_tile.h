#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the store data set.
class StoreBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit StoreBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Store, parent)
    {
    }

    QCoro::Task<bool> exportStoreCSV() { return exportData(); }
    QCoro::Task<bool> restoreStoreCSV() { return restoreData(); }
};
