#pragma once

#include "controllers/change_notifier.h"
#include "schema/backup_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The backup history of the backup tiles. Holds nothing itself and never
// notifies: each operation goes to a new BackupModel.
class BackupProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // The history entries of the store and data set, empty when it was never
    // exported on this device. A column that is neither text nor empty fails
    // with FormatError.
    QCoro::Task<QList<BackupSchema>> getBackup(QString storeID, QString action);
    QCoro::Task<qint64> insert(QString storeID, QString action, QString date);
    QCoro::Task<int> update(QString storeID, QString action, QString date);
};
