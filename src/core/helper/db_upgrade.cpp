#include "helper/db_upgrade.h"

#include "helper/db_schema.h"

namespace db_schema {
namespace {

// Version 5: the queue entries kept from before learn the store they were
// made in. An entry takes the store of its record's row; a store's own entry
// names its store; an invoice's or purchase's entry whose row is gone takes
// the store of a line still naming it. Any other entry whose row is gone (a
// queued delete) takes the one store of a device that holds rows of one store
// only; with rows of several stores it stays without a store: no row tells
// its store for sure, and the next pass of whichever store replays it.
UpgradeStep queueEntriesKnowTheirStore()
{
    UpgradeStep step{5, {{QStringLiteral("sync_history"), QStringLiteral("storeID")}}, {}};
    const auto tagFrom = [&step](const QString &queueName, const QString &table,
                                 const QString &column) {
        step.statements.append(
            QStringLiteral("UPDATE sync_history SET storeID = "
                           "(SELECT r.storeID FROM %1 AS r WHERE r.%2 = sync_history.dataID "
                           "AND r.storeID IS NOT NULL AND r.storeID != '' LIMIT 1) "
                           "WHERE storeID IS NULL AND tableName = '%3'")
                .arg(table, column, queueName));
    };
    QStringList queueNames{QLatin1String(kEmployeeProfileQueue)};
    for (const Table &t : tables())
        queueNames.append(t.name);
    for (const QString &name : std::as_const(queueNames)) {
        if (const std::optional<QueuedRecord> record = queuedRecord(name))
            tagFrom(name, record->table, record->keyColumn);
    }
    step.statements.append(QStringLiteral("UPDATE sync_history SET storeID = dataID "
                                          "WHERE storeID IS NULL AND tableName = 'stores'"));
    // A queued purchase delete is keyed by the purchase's genID.
    tagFrom(QStringLiteral("invoices"), QStringLiteral("invoice_products"),
            QStringLiteral("invoiceID"));
    tagFrom(QStringLiteral("purchases"), QStringLiteral("purchase_products"),
            QStringLiteral("genID"));
    const QString held = storesHeldQuery();
    step.statements.append(QStringLiteral("UPDATE sync_history SET storeID = (SELECT storeID FROM "
                                          "(%1)) WHERE storeID IS NULL AND "
                                          "(SELECT COUNT(*) FROM (%1)) = 1")
                               .arg(held));
    return step;
}

// Version 6: a queued product change waits only for the stock moves it was
// queued behind. One kept from before waits for the queued stock moves (a
// purchase's add, update or delete, its lines' entry, a sale's delete) that
// may move its stock, queued before or after it: the device's count it sends
// holds every move made, so the service must have taken them first. A
// purchase whose header and lines are still stored moves only the products
// on its lines. A move whose lines are gone (a purchase delete, keyed by its
// genID; a sale's delete) may have moved any product, so every queued product
// waits for it. A product's delete carries no stock and waits for nothing.
UpgradeStep queueEntriesKnowWhatTheyWaitFor()
{
    // In one pass over the queue and the stored lines: a search of the whole
    // queue for each queued product took tens of seconds on a long queue, on
    // the thread of the first database call. upgrade_moved holds each move
    // stored with its lines once for each product on them; the list of the
    // other moves is the same for every product and is made once. A product
    // waits for its own moves, then those, each in queue order.
    const QString ownMoves = QStringLiteral(
        "SELECT GROUP_CONCAT(dataID, ', ') FROM (SELECT dataID FROM temp.upgrade_moved "
        "WHERE productID = sync_history.dataID ORDER BY syncID)");
    const QString movesOfAny = QStringLiteral(
        "SELECT GROUP_CONCAT(dataID, ', ') FROM (SELECT m.dataID FROM sync_history AS m "
        "WHERE (m.tableName IN ('purchases', 'purchase_products') OR (m.tableName = 'invoices' "
        "AND m.action = 'delete')) AND m.syncID NOT IN (SELECT syncID FROM temp.upgrade_moved) "
        "ORDER BY m.syncID)");
    return {6,
            {{QStringLiteral("sync_history"), QStringLiteral("waitsFor")},
             {QStringLiteral("sync_history"), QStringLiteral("notHeldBy")}},
            {QStringLiteral("CREATE TEMP TABLE upgrade_moved (productID TEXT, syncID INTEGER, "
                            "dataID TEXT, UNIQUE (productID, syncID))"),
             QStringLiteral("INSERT OR IGNORE INTO temp.upgrade_moved (productID, syncID, dataID) "
                            "SELECT l.productID, m.syncID, m.dataID FROM sync_history AS m "
                            "JOIN purchases AS h ON h.purchaseID = m.dataID "
                            "JOIN purchase_products AS l ON l.genID = h.genID AND "
                            "l.storeID = h.storeID WHERE m.tableName IN ('purchases', "
                            "'purchase_products') AND m.action != 'delete'"),
             QStringLiteral("UPDATE sync_history SET waitsFor = NULLIF(SUBSTR(COALESCE(', ' || "
                            "(%1), '') || COALESCE(', ' || (%2), ''), 3), '') "
                            "WHERE tableName = 'products' AND action != 'delete' AND "
                            "waitsFor IS NULL")
                 .arg(ownMoves, movesOfAny),
             QStringLiteral("DROP TABLE temp.upgrade_moved")}};
}

// Version 7: a device holds one row of a store (a unique index keeps it
// so). A restore of a file that held the store's record more than once left
// a row for each, inserted in the file's order: the last one stays, as a
// restore now keeps the file's last record of its store.
UpgradeStep oneRowPerStore()
{
    return {7,
            {},
            {QStringLiteral("DELETE FROM stores WHERE storeID IS NOT NULL AND rowid NOT IN "
                            "(SELECT MAX(rowid) FROM stores WHERE storeID IS NOT NULL "
                            "GROUP BY storeID)")}};
}

// Version 8: the records deleted on this device are kept by id
// (deleted_records, a table the file gets as declared); those whose delete is
// still queued are the ones a file of before knows.
UpgradeStep deletedRecordsAreKept()
{
    return {8,
            {},
            {QStringLiteral("INSERT OR IGNORE INTO deleted_records (dataID) SELECT dataID FROM "
                            "sync_history WHERE action = 'delete' AND dataID IS NOT NULL")},
            QStringLiteral("deleted_records")};
}

// Version 9: payments on invoices only the service holds are kept until it
// takes them (listed_payments, a table the file gets as declared). A file of
// before kept none.
UpgradeStep listedPaymentsAreKept()
{
    return {9, {}, {}, QStringLiteral("listed_payments")};
}

// Version 10: the employees a restore brought back after their delete here
// are kept until the service holds them again (restored_employees, a table
// the file gets as declared). A file of before kept none: an employee an
// earlier restore brought back stays apart from the service, as before.
UpgradeStep restoredEmployeesAreKept()
{
    return {10, {}, {}, QStringLiteral("restored_employees")};
}

} // namespace

const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps{queueEntriesKnowTheirStore(),
                                          queueEntriesKnowWhatTheyWaitFor(),
                                          oneRowPerStore(),
                                          deletedRecordsAreKept(),
                                          listedPaymentsAreKept(),
                                          restoredEmployeesAreKept()};
    return steps;
}

} // namespace db_schema
