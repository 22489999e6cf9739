#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The declared layout of the local database: seventeen tables, their columns
// in declared order. It is the one list that table creation, the name checks
// of DBHelper and the backup files' column order are taken from.
namespace db_schema {

struct Column
{
    QString name;
    QString type; // "TEXT" or "INTEGER"
    bool primaryKey = false;
    bool autoIncrement = false;
};

struct Table
{
    QString name;
    QList<Column> columns;
    QStringList columnNames() const;
    bool hasColumn(const QString &column) const;
    // The primary key column; empty for a table without one.
    QString keyColumn() const;
    QString createStatement() const;
};

// 5: each sync queue entry keeps the store it was made in (sync_history.storeID).
// 6: an entry names the records whose queued changes it waits for
// (sync_history.waitsFor), and a delete kept without its store the stores
// whose service answered that it does not hold the record
// (sync_history.notHeldBy).
// 7: one row per store (a unique index on stores.storeID).
// 8: the records deleted on this device are kept by id (deleted_records).
// 9: payments on invoices only the service holds are kept until it takes
// them (listed_payments).
// 10: the employees a restore brought back after their delete here are kept
// by id until the service holds them again (restored_employees).
constexpr int kVersion = 10;
inline constexpr const char *kFileName = "kelvatrond_db7";

const QList<Table> &tables();
// A statement listing each store the device holds rows of (one column,
// storeID; a store may appear more than once).
QString storesHeldQuery();
// The declared table of that name, or nullptr.
const Table *table(const QString &name);

// The sync queue's name for an employee's own profile save, kept apart from
// the changes of the account; its records are rows of `employees`.
inline constexpr char kEmployeeProfileQueue[] = "employee_profiles";

// Where the record a sync queue entry names lives: the table and the column
// its dataID is matched against. Its row's storeID is the store the change
// was made in.
struct QueuedRecord
{
    QString table;
    QString keyColumn;
};
// Known for every queue name whose records belong to a store (a store row by
// its own storeID); none otherwise.
std::optional<QueuedRecord> queuedRecord(const QString &queueName);

} // namespace db_schema
