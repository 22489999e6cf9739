#include "helper/db_upgrade.h"

#include "helper/db_schema.h"

namespace db_schema {
namespace {

// Every store that has a row of any kind in the file, each once.
QString storesInFile()
{
    QStringList selects;
    for (const Table &t : tables()) {
        if (t.name == QLatin1String("sync_history") || !t.hasColumn(QStringLiteral("storeID")))
            continue;
        selects.append(
            QStringLiteral("SELECT storeID FROM %1 WHERE storeID IS NOT NULL AND storeID != ''")
                .arg(t.name));
    }
    return selects.join(QStringLiteral(" UNION "));
}

// Version 5: the queue entries kept from before learn the store they were
// made in. An entry takes the store of its record's row; a store's own entry
// names its store. An entry whose row is gone (a queued delete) takes the
// file's one store when only one store ever had rows here; with several it
// stays without a store, and the next pass of whichever store replays it.
UpgradeStep queueEntriesKnowTheirStore()
{
    UpgradeStep step{5, {{QStringLiteral("sync_history"), QStringLiteral("storeID")}}, {}};
    QStringList queueNames{QLatin1String(kEmployeeProfileQueue)};
    for (const Table &t : tables())
        queueNames.append(t.name);
    for (const QString &name : std::as_const(queueNames)) {
        const std::optional<QueuedRecord> record = queuedRecord(name);
        if (!record)
            continue;
        step.statements.append(
            QStringLiteral("UPDATE sync_history SET storeID = "
                           "(SELECT r.storeID FROM %1 AS r WHERE r.%2 = sync_history.dataID "
                           "AND r.storeID IS NOT NULL AND r.storeID != '' LIMIT 1) "
                           "WHERE storeID IS NULL AND tableName = '%3'")
                .arg(record->table, record->keyColumn, name));
    }
    step.statements.append(QStringLiteral("UPDATE sync_history SET storeID = dataID "
                                          "WHERE storeID IS NULL AND tableName = 'stores'"));
    const QString stores = storesInFile();
    step.statements.append(
        QStringLiteral("UPDATE sync_history SET storeID = (%1 LIMIT 1) "
                       "WHERE storeID IS NULL AND (SELECT COUNT(*) FROM (%1)) = 1")
            .arg(stores));
    return step;
}

} // namespace

const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps{queueEntriesKnowTheirStore()};
    return steps;
}

} // namespace db_schema
