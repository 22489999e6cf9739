/*
 * Reads, adds and rewrites rows of the backup_history table for a store and action name, running
 * each statement through DBHelper's coroutines. A new or rewritten row always gets restore_date
 * "0". updateDB changes every row that matches the pair and creates none when nothing matches.
 */
#include "models/backup_model.h"

#include "helper/db_helper.h"

namespace {
const QString kTable = QStringLiteral("backup_history");
}

QCoro::Task<std::optional<QList<QVariantMap>>> BackupModel::selectDB(QString storeID,
                                                                     QString action)
{
    // Argument order follows the placeholders: action first, then storeID.
    const QVariantList args{action, storeID};
    QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM backup_history WHERE action_name = ? AND storeID = ?"), args);
    // An empty result becomes nullopt, so callers never get an empty list.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<qint64> BackupModel::insertDB(QString storeID, QString action, QString date)
{
    const QVariantMap row{{QStringLiteral("storeID"), storeID},
                          {QStringLiteral("action_name"), action},
                          {QStringLiteral("backup_date"), date},
                          {QStringLiteral("restore_date"), QStringLiteral("0")}};
    co_return co_await DBHelper::insert(kTable, row);
}

QCoro::Task<int> BackupModel::updateDB(QString storeID, QString action, QString date)
{
    const QVariantMap row{{QStringLiteral("storeID"), storeID},
                          {QStringLiteral("backup_date"), date},
                          {QStringLiteral("restore_date"), QStringLiteral("0")}};
    // Same order as in selectDB: action_name, then storeID.
    const QVariantList args{action, storeID};
    co_return co_await DBHelper::update(kTable, row,
                                        QStringLiteral("action_name = ? AND storeID = ?"), args);
}
