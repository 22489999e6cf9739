#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the units data set.
class UnitBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit UnitBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Units, parent)
    {
    }

    QCoro::Task<bool> exportUnitCSV() { return exportData(); }
    QCoro::Task<bool> restoreUnitCSV() { return restoreData(); }
};
