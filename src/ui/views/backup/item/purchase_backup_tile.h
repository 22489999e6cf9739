/*
 * Fixes a BackupTile to the purchases data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the purchases data set.
class PurchaseBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit PurchaseBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Purchases, parent)
    {
    }

    QCoro::Task<bool> exportPurchaseCSV() { return exportData(); }
    QCoro::Task<bool> restorePurchaseCSV() { return restoreData(); }
};
