#include "earlier_file.h"

#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vantro_test {

QString writeEarlierFileAt(const QString &path, int version, const QStringList &statements)
{
    const QString connection = QStringLiteral("earlier-file");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            failure = db.lastError().text();
        QStringList all;
        for (const db_schema::Table &table : db_schema::tables()) {
            if (table.name != QLatin1String("sync_history"))
                all.append(table.createStatement());
        }
        all.append(QString("CREATE TABLE IF NOT EXISTS sync_history (syncID INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, tableName TEXT, dataID TEXT, action TEXT, "
                           "createdAt TEXT%1)")
                       .arg(version >= 6   ? ", storeID TEXT, waitsFor TEXT, notHeldBy TEXT"
                            : version >= 5 ? ", storeID TEXT"
                                           : ""));
        all.append(QString("PRAGMA user_version = %1").arg(version));
        all += statements;
        for (const QString &sql : std::as_const(all)) {
            if (!failure.isEmpty())
                break;
            QSqlQuery query(db);
            if (!query.exec(sql))
                failure = sql + ": " + query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return failure;
}

void writeEarlierFile(int version, const QStringList &statements)
{
    resetData();
    const QString failure = writeEarlierFileAt(DBHelper::databasePath(), version, statements);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString queueRow(const QString &table, const QString &dataID, const QString &action,
                 const QString &storeID)
{
    if (!storeID.isEmpty())
        return QString("INSERT INTO sync_history (tableName, dataID, action, createdAt, storeID) "
                       "VALUES ('%1', '%2', '%3', 'May 2, 2024 9:15 AM', '%4')")
            .arg(table, dataID, action, storeID);
    return QString("INSERT INTO sync_history (tableName, dataID, action, createdAt) "
                   "VALUES ('%1', '%2', '%3', 'May 2, 2024 9:15 AM')")
        .arg(table, dataID, action);
}

QStringList longQueue(int purchases, int saleDeletions)
{
    const QString upTo = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    // A sale deletion every `gap` places of the queue, between purchases.
    const int gap = 3 * purchases / qMax(1, saleDeletions);
    return {upTo.arg(purchases) + "INSERT INTO purchases (purchaseID, genID, storeID) "
                                  "SELECT 'PU' || i, 'G' || i, 's1' FROM n",
            upTo.arg(2 * purchases) +
                "INSERT INTO purchase_products (ppID, genID, storeID, productID) "
                "SELECT 'L' || i, 'G' || ((i + 1) / 2), 's1', 'P' || i FROM n",
            upTo.arg(purchases) +
                QString("INSERT INTO sync_history (tableName, dataID, action, createdAt) "
                        "SELECT t, id, a, 'May 2, 2024 9:15 AM' FROM ("
                        "SELECT 3 * i AS k, 'purchases' AS t, 'PU' || i AS id, 'insert' AS a "
                        "FROM n UNION ALL "
                        "SELECT 3 * i + 1, 'products', 'P' || (2 * i - 1), 'update' FROM n "
                        "UNION ALL SELECT 3 * i + 2, 'products', 'P' || (2 * i), 'update' FROM n "
                        "UNION ALL SELECT %1 * i + 0.5, 'invoices', 'I' || i, 'delete' FROM n "
                        "WHERE i <= %2) ORDER BY k")
                    .arg(gap)
                    .arg(saleDeletions),
            // The indexes such a file had.
            "CREATE INDEX purchase_products_store_gen ON purchase_products (storeID, genID)",
            "CREATE INDEX sync_history_data ON sync_history (dataID)"};
}

} // namespace vantro_test
