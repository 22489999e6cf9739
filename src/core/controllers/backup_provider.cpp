/*
 * Reads, adds and updates the backup history of a store and data set, each call awaiting a
 * BackupModel function and passing its result on. getBackup checks the text columns before
 * building each entry, so a malformed row fails with FormatError.
 */
#include "controllers/backup_provider.h"

#include "helper/errors.h"
#include "models/backup_model.h"

namespace {
void requireText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    // An absent or null value passes; only a value of another type fails.
    if (value.isValid() && !value.isNull() && value.typeId() != QMetaType::QString)
        throw FormatError(QStringLiteral("The backup history's %1 is not text").arg(column));
}
} // namespace

QCoro::Task<QList<BackupSchema>> BackupProvider::getBackup(QString storeID, QString action)
{
    const auto rows = co_await BackupModel::selectDB(storeID, action);
    QList<BackupSchema> history;
    // No rows from the model gives an empty history, not an error.
    if (!rows)
        co_return history;
    for (const QVariantMap &row : *rows) {
        for (const char *column : {"storeID", "action_name", "backup_date", "restore_date"})
            requireText(row, column);
        history.append(BackupSchema::fromMap(row));
    }
    co_return history;
}

QCoro::Task<qint64> BackupProvider::insert(QString storeID, QString action, QString date)
{
    co_return co_await BackupModel::insertDB(storeID, action, date);
}

QCoro::Task<int> BackupProvider::update(QString storeID, QString action, QString date)
{
    co_return co_await BackupModel::updateDB(storeID, action, date);
}
