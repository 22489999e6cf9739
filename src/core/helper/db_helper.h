#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSqlDatabase;

// A value as SQLite holds it, for the streamed reads and bulk writes of whole
// tables (backups): texts stay UTF-8 bytes instead of becoming QStrings.
struct DbValue
{
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0.0;
    QByteArray bytes; // a Text's UTF-8 or a Blob's bytes

    static DbValue null() { return {}; }
    static DbValue whole(qint64 value) { return {Kind::Integer, value, 0.0, {}}; }
    static DbValue text(QByteArray utf8) { return {Kind::Text, 0, 0.0, std::move(utf8)}; }
};

// The writing side of DBHelper::replaceStoreRows: inserts into the open
// transaction of the restore's own connection, from the restore's thread.
class DbRowWriter
{
public:
    virtual ~DbRowWriter() = default;
    // One row of `table`, values aligned with `columns`.
    virtual void insert(const QString &table, const QStringList &columns,
                        const QList<DbValue> &values) = 0;
    // One row given as a column map.
    virtual void insert(const QString &table, const QVariantMap &row) = 0;
    // As insert, but the row takes the place of one already written that a
    // key or unique index of `table` says is the same.
    virtual void replace(const QString &table, const QVariantMap &row) = 0;
    // What `column` of `table` held in the replaced row whose key was `key`,
    // for a column that DbStoreRows::kept names; null when no such row held
    // a value there.
    virtual QVariant replacedValue(const QString &table, const QString &column,
                                   const QString &key) const = 0;
};

// A column whose values a restore may hand on from the rows it replaces:
// read, by each row's `key` column, before they are deleted.
struct DbKeptColumn
{
    QString table;
    QString key;
    QString column;
};

// A restore of one store's rows (see DBHelper::replaceStoreRows).
struct DbStoreRows
{
    QStringList tables; // each has a storeID column
    QString storeID;
    // Writes the new rows; runs on a thread of its own and must touch no
    // object of the interface thread. False when there is nothing to store
    // (the transaction is then rolled back); a throw rolls it back too.
    std::function<bool(DbRowWriter &)> write;
    QList<DbKeptColumn> kept = {};
    // Statements of the transaction, each `?` bound to the store: `before`
    // run before the store's rows go, `after` once the new ones are written.
    QStringList before = {};
    QStringList after = {};
};

// Work on each row of a read as it comes (see DBHelper::rawQuery).
using RowVisit = std::function<void(QVariantMap &row)>;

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
    // The other batch's statements, after these.
    DbBatch &append(const DbBatch &other);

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

    // The rows of `sql`, one map per row keyed by column name. `finishRow`,
    // when given, sees each row as soon as it is read, before the next one.
    static QCoro::Task<QList<QVariantMap>> rawQuery(QString sql, QVariantList arguments = {},
                                                    RowVisit finishRow = {});
    // The rows of `sql` as rawQuery makes them, each handed to `visit` and
    // then dropped: for work that needs each row once, so that a long read
    // never holds all of its rows. `visit` must not use the database.
    // Completes with the number of rows.
    static QCoro::Task<qint64> visitRows(QString sql, QVariantList arguments, RowVisit visit);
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
    // update or delete or raw write, the first value of a raw query's first
    // row (null when it finds none).
    static QCoro::Task<QVariantList> transaction(DbBatch batch);

    // Reads the rows of `sql` one at a time: `visit` gets the values of the
    // named columns in that order (a name the rows lack gives Null). A text's
    // bytes are SQLite's own and valid only during the call. Completes with
    // the number of rows.
    static QCoro::Task<qint64> readEach(QString sql, QVariantList arguments, QStringList columns,
                                        std::function<void(const QList<DbValue> &)> visit);
    // In one transaction on a second connection to the file, run on a thread
    // of its own so that the interface stays live: deletes the store's rows
    // of every listed table (other stores' rows stay), then lets `write`
    // insert the new ones. Completes with write's answer; its error, or a
    // failing row, rolls everything back and reaches the awaiter.
    static QCoro::Task<bool> replaceStoreRows(DbStoreRows job);

    // While a restore runs, its connection holds the file's one write lock
    // for the whole run. A write on the main connection would wait for it in
    // SQLite, with the interface thread blocked, and then fail; so the writes
    // above (insert, update, delete_, batchInsert, batchUpdate, transaction)
    // wait for the restore's end without blocking and then run, in the order
    // they were issued. Reads go on meanwhile (the file is in WAL mode; when
    // it cannot be, reads wait too).
    static bool restoreRunning();
    // Completes at once when no restore runs, else once none does.
    static QCoro::Task<> restoreEnded();
    // How many statements (and restoreEnded awaiters) wait for it now.
    static int waitingForRestore();
    // Tests only: runs on the restore's thread right after its first row is
    // written, with the transaction open; the restore goes on once it
    // returns. An empty function removes it.
    static void setRestoreMidwayForTesting(std::function<void()> hook);
    // Tests only: runs on the restore's thread as the indexes are tidied,
    // before its commit; a DbError it throws stands for a failed tidy-up.
    static void setRestoreTidyUpForTesting(std::function<void()> hook);

    // The open handle; opens (and on first use creates) the file.
    static QSqlDatabase database();
    // Path of the database file in the application data folder.
    static QString databasePath();
    // Closes the handle so that the next operation opens the file again.
    // Only tests use it, to act out a second start of the program.
    static void closeForTesting();
};
