/*
 * Fixes a BackupTile to the categories data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the categories data set.
class CategoryBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit CategoryBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Categories, parent)
    {
    }

    QCoro::Task<bool> exportCategoriesCSV() { return exportData(); }
    QCoro::Task<bool> restoreCategoriesCSV() { return restoreData(); }
};
