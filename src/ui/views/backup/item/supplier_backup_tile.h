/*
 * Fixes a BackupTile to the suppliers data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the suppliers data set.
class SupplierBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit SupplierBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Suppliers, parent)
    {
    }

    QCoro::Task<bool> exportSuppliersCSV() { return exportData(); }
    QCoro::Task<bool> restoreSuppliersCSV() { return restoreData(); }
};
