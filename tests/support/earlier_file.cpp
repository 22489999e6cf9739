#include "earlier_file.h"

#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/db_schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vantro_test {

void writeEarlierFile(int version, const QStringList &statements)
{
    resetData();
    const QString connection = QStringLiteral("earlier-file");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(DBHelper::databasePath());
        QVERIFY(db.open());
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
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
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

} // namespace vantro_test
