/*
 * Fixes a BackupTile to the invoices data set. Its two named methods forward to exportData and
 * restoreData, so they complete and throw the same way.
 */
#pragma once

#include "views/backup/item/backup_tile.h"

// The backup tile of the invoices data set.
class InvoiceBackUpTile : public BackupTile
{
    Q_OBJECT
public:
    explicit InvoiceBackUpTile(Providers &providers, QWidget *parent = nullptr)
        : BackupTile(providers, backup::DataSet::Invoices, parent)
    {
    }

    QCoro::Task<bool> exportInvoiceCSV() { return exportData(); }
    QCoro::Task<bool> restoreInvoiceCSV() { return restoreData(); }
};
