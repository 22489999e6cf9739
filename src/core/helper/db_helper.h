#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QSqlDatabase;

// Statements that run together in one transaction: all or nothing.
// Collect them, then hand the batch to DBHelper::transaction.
class DbBatch
{
public:
    enum class Kind { Insert, Update, Delete, Raw, Require };
    struct Statement
    {
        Kind kind;
        QString table;
        QVariantMap row;
        QString where; // also the SQL text of a Raw statement
        QVariantList args;
    };

    DbBatch &insert(const QString &table, const QVariantMap &row);
    DbBatch &update(const QString &table, const QVariantMap &row, const QString &where,
                    const QVariantList &whereArgs);
    DbBatch &delete_(const QString &table, const QString &where = {},
                     const QVariantList &whereArgs = {});
    // A statement written in code (never built from outside text), values bound.
    DbBatch &raw(const QString &sql, const QVariantList &arguments = {});
    // A query written in code that must find no row at this point of the
    // batch; when it finds one the whole batch is rolled back and fails with
    // DbError(failure).
    DbBatch &requireNone(const QString &sql, const QVariantList &arguments, const QString &failure);

    const QList<Statement> &statements() const { return m_statements; }
    bool isEmpty() const { return m_statements.isEmpty(); }

private:
    QList<Statement> m_statements;
};

// The one door to the local database file "kelvatrond_db7". Every value is a
// bound parameter; table and column names are checked against the declared
// schema before any SQL runs. Statements run in the order they were issued;
// a failure reaches the awaiter as DbError.
class DBHelper
{
public:
    DBHelper() = delete;

    static QCoro::Task<QList<QVariantMap>> rawQuery(QString sql, QVariantList arguments = {});
    static QCoro::Task<qint64> insert(QString table, QVariantMap row);
    static QCoro::Task<int> update(QString table, QVariantMap row, QString where,
                                   QVariantList whereArgs);
    static QCoro::Task<int> delete_(QString table, QString where = {}, QVariantList whereArgs = {});
    static QCoro::Task<QVariantList> batchInsert(QString table, QList<QVariantMap> rows);
    // Updates of "products"; takes "where" and "whereArgs" out of the caller's maps
    // before anything runs.
    static QCoro::Task<QVariantList> batchUpdate(QList<QVariantMap> &rows);
    // Runs every statement of the batch in one transaction. Completes with one
    // result per statement: the new rowid of an insert, the rows changed by an
    // update or delete, the row count of a raw statement's result.
    static QCoro::Task<QVariantList> transaction(DbBatch batch);

    // The open handle; opens (and on first use creates) the file.
    static QSqlDatabase database();
    // Path of the database file in the application data folder.
    static QString databasePath();
    // Closes the handle so that the next operation opens the file again.
    // Only tests use it, to act out a second start of the program.
    static void closeForTesting();
};
