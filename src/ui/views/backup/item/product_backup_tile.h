/*
 * Fixes a BackupTile to the products data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the products data set.
class ProductBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit ProductBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Products, parent)
    {
    }

    QCoro::Task<bool> exportProductCSV() { return exportData(); }
    QCoro::Task<bool> restoreProductCSV() { return restoreData(); }
};
