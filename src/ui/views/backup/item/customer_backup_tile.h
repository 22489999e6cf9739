/*
 * Fixes a BackupTile to the customers data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the customers data set.
class CustomerBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit CustomerBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Customers, parent)
    {
    }

    QCoro::Task<bool> exportCustomerCSV() { return exportData(); }
    QCoro::Task<bool> restoreCustomerCSV() { return restoreData(); }
};
