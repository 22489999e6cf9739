/*
 * Fixes a BackupTile to the employees data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the employees data set.
class EmployeeBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit EmployeeBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Employees, parent)
    {
    }

    QCoro::Task<bool> exportEmployeesCSV() { return exportData(); }
    QCoro::Task<bool> restoreStoreCSV() { return restoreData(); }
};
