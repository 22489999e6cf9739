#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The declared layout of the local database: fourteen tables, their columns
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
    QString createStatement() const;
};

constexpr int kVersion = 4;
inline constexpr const char *kFileName = "kelvatrond_db7";

const QList<Table> &tables();
// The declared table of that name, or nullptr.
const Table *table(const QString &name);

} // namespace db_schema
