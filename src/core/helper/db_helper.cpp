#include "helper/db_helper.h"

#include "helper/db_indexes.h"
#include "helper/db_schema.h"
#include "helper/errors.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString kConnection = QStringLiteral("vantro");

const db_schema::Table &checkedTable(const QString &name)
{
    const db_schema::Table *table = db_schema::table(name);
    if (!table)
        throw DbError(QStringLiteral("unknown table: %1").arg(name));
    return *table;
}

void checkColumns(const db_schema::Table &table, const QVariantMap &row)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!table.hasColumn(it.key()))
            throw DbError(QStringLiteral("unknown column %1.%2").arg(table.name, it.key()));
    }
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError().text());
    for (int i = 0; i < args.size(); ++i)
        query.bindValue(i, args.at(i));
    if (!query.exec())
        throw DbError(query.lastError().text());
    return query;
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError(query.lastError().text());
}

QVariant runStatement(QSqlDatabase &db, const DbBatch::Statement &s)
{
    switch (s.kind) {
    case DbBatch::Kind::Insert: {
        const auto &table = checkedTable(s.table);
        if (s.row.isEmpty())
            throw DbError(QStringLiteral("insert into %1 without values").arg(s.table));
        checkColumns(table, s.row);
        QStringList marks;
        for (int i = 0; i < s.row.size(); ++i)
            marks.append(QStringLiteral("?"));
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.name, s.row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery query = run(db, sql, s.row.values());
        return query.lastInsertId().toLongLong();
    }
    case DbBatch::Kind::Update: {
        const auto &table = checkedTable(s.table);
        if (s.row.isEmpty())
            throw DbError(QStringLiteral("update of %1 without values").arg(s.table));
        checkColumns(table, s.row);
        QStringList sets;
        for (const QString &column : s.row.keys())
            sets.append(column + QStringLiteral(" = ?"));
        QString sql =
            QStringLiteral("UPDATE %1 SET %2").arg(table.name, sets.join(QLatin1Char(',')));
        if (!s.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + s.where;
        QSqlQuery query = run(db, sql, s.row.values() + s.args);
        return query.numRowsAffected();
    }
    case DbBatch::Kind::Delete: {
        const auto &table = checkedTable(s.table);
        QString sql = QStringLiteral("DELETE FROM %1").arg(table.name);
        if (!s.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + s.where;
        QSqlQuery query = run(db, sql, s.args);
        return query.numRowsAffected();
    }
    case DbBatch::Kind::Raw: {
        QSqlQuery query = run(db, s.where, s.args);
        return query.isSelect() ? QVariant() : QVariant(query.numRowsAffected());
    }
    case DbBatch::Kind::Require: {
        QSqlQuery query = run(db, s.where, s.args);
        if (query.next())
            throw DbError(s.table);
        return 0;
    }
    }
    return {};
}

QVariantList runAll(const QList<DbBatch::Statement> &statements)
{
    QSqlDatabase db = DBHelper::database();
    if (!db.transaction())
        throw DbError(db.lastError().text());
    QVariantList results;
    try {
        for (const auto &s : statements)
            results.append(runStatement(db, s));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw DbError(error);
    }
    return results;
}

// Reads go straight to SQLite through the driver's own handle: prepared
// statements are kept per statement text, and rows are built without QtSql's
// intermediate copies. This is the hot path of every list and search.
class StatementCache
{
public:
    sqlite3_stmt *statement(sqlite3 *db, const QString &sql)
    {
        if (db != m_db) {
            clear();
            m_db = db;
        }
        if (sqlite3_stmt *cached = m_statements.value(sql))
            return cached;
        if (m_statements.size() >= kMaxStatements)
            clear(); // statements built from lists of identifiers vary without end
        sqlite3_stmt *prepared = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                               &prepared, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(prepared);
            throw DbError(error);
        }
        m_statements.insert(sql, prepared);
        return prepared;
    }
    void clear()
    {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
        m_db = nullptr;
    }

private:
    static constexpr int kMaxStatements = 64;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
};

StatementCache &statementCache()
{
    static StatementCache cache;
    return cache;
}

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

void bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column, QString &previous)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        const QUtf8StringView view(text, bytes);
        if (bytes <= 64 && !previous.isNull() && QAnyStringView::equal(previous, view))
            return previous;
        QString value = QString::fromUtf8(text, bytes);
        if (bytes <= 64)
            previous = value;
        return value;
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

// Leaves a cached statement ready for its next use, also after a failure.
struct StatementReset
{
    sqlite3_stmt *statement;
    ~StatementReset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

QList<QVariantMap> readRows(QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    sqlite3 *handle = nativeHandle(db);
    if (!handle)
        throw DbError(QStringLiteral("the database handle is not SQLite"));
    sqlite3_stmt *statement = statementCache().statement(handle, sql);
    StatementReset reset{statement};
    if (sqlite3_bind_parameter_count(statement) != args.size())
        throw DbError(QStringLiteral("statement expects %1 values, got %2")
                          .arg(sqlite3_bind_parameter_count(statement))
                          .arg(args.size()));
    for (int i = 0; i < args.size(); ++i)
        bind(statement, i + 1, args.at(i));

    // Column names once, in key order, so that each row's map is built by
    // appending at its end instead of searching.
    const int count = sqlite3_column_count(statement);
    QList<QPair<QString, int>> columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns.append({QString::fromUtf8(sqlite3_column_name(statement, i)), i});
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end(),
                              [](const auto &a, const auto &b) { return a.first == b.first; }),
                  columns.end());

    // Every row starts as a copy of this map of the column names: copying a
    // map costs no key comparisons, and the values are then set in key order.
    QVariantMap shape;
    for (const auto &[name, index] : std::as_const(columns))
        shape.insert(shape.cend(), name, QVariant());

    // The last text of each column: identifiers, units and dates repeat from
    // row to row, and a repeated value shares the text instead of copying it.
    QList<QString> previous(columns.size());
    QList<QVariantMap> rows;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        QVariantMap row = shape;
        auto field = row.begin();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            field.value() = columnValue(statement, columns[c].second, previous[c]);
            ++field;
        }
        rows.append(std::move(row));
    }
    return rows;
}

void createSchema(QSqlDatabase &db)
{
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        throw DbError(version.lastError().text());
    const int current = version.value(0).toInt();
    if (current >= db_schema::kVersion)
        return;
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        // A file without a schema gets the fourteen tables; an older file keeps
        // its tables and only has its version raised.
        if (current == 0) {
            for (const auto &table : db_schema::tables())
                exec(db, table.createStatement());
        }
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(db_schema::kVersion));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DbError(db.lastError().text());
}

} // namespace

DbBatch &DbBatch::insert(const QString &table, const QVariantMap &row)
{
    m_statements.append({Kind::Insert, table, row, {}, {}});
    return *this;
}

DbBatch &DbBatch::update(const QString &table, const QVariantMap &row, const QString &where,
                         const QVariantList &whereArgs)
{
    m_statements.append({Kind::Update, table, row, where, whereArgs});
    return *this;
}

DbBatch &DbBatch::delete_(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    m_statements.append({Kind::Delete, table, {}, where, whereArgs});
    return *this;
}

DbBatch &DbBatch::raw(const QString &sql, const QVariantList &arguments)
{
    m_statements.append({Kind::Raw, {}, {}, sql, arguments});
    return *this;
}

DbBatch &DbBatch::requireNone(const QString &sql, const QVariantList &arguments,
                              const QString &failure)
{
    m_statements.append({Kind::Require, failure, {}, sql, arguments});
    return *this;
}

QString DBHelper::databasePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QString::fromLatin1(db_schema::kFileName));
}

QSqlDatabase DBHelper::database()
{
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            return db;
    }
    const QString path = databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::contains(kConnection)
                          ? QSqlDatabase::database(kConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open())
        throw DbError(QStringLiteral("cannot open the database: %1").arg(db.lastError().text()));
    // WAL keeps readers fast while writing; FULL makes every commit survive a power cut.
    exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    exec(db, QStringLiteral("PRAGMA synchronous = FULL"));
    createSchema(db);
    for (const QString &statement : db_schema::indexStatements())
        exec(db, statement);
    return db;
}

void DBHelper::closeForTesting()
{
    statementCache().clear(); // SQLite closes no handle with statements still open
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

QCoro::Task<QList<QVariantMap>> DBHelper::rawQuery(QString sql, QVariantList arguments)
{
    QSqlDatabase db = database();
    co_return readRows(db, sql, arguments);
}

QCoro::Task<qint64> DBHelper::insert(QString table, QVariantMap row)
{
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Insert, table, row, {}, {}}).toLongLong();
}

QCoro::Task<int> DBHelper::update(QString table, QVariantMap row, QString where,
                                  QVariantList whereArgs)
{
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Update, table, row, where, whereArgs}).toInt();
}

QCoro::Task<int> DBHelper::delete_(QString table, QString where, QVariantList whereArgs)
{
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Delete, table, {}, where, whereArgs}).toInt();
}

QCoro::Task<QVariantList> DBHelper::batchInsert(QString table, QList<QVariantMap> rows)
{
    DbBatch batch;
    for (const QVariantMap &row : rows)
        batch.insert(table, row);
    runAll(batch.statements());
    co_return QVariantList{};
}

QCoro::Task<QVariantList> DBHelper::batchUpdate(QList<QVariantMap> &rows)
{
    // Take the conditions out of every map first, as the callers expect,
    // and only then check them: a map without a condition fails the batch.
    DbBatch batch;
    bool missingWhere = false;
    for (QVariantMap &row : rows) {
        const QVariant where = row.take(QStringLiteral("where"));
        const QVariant whereArgs = row.take(QStringLiteral("whereArgs"));
        if (where.typeId() != QMetaType::QString || where.toString().isEmpty())
            missingWhere = true;
        batch.update(QStringLiteral("products"), row, where.toString(), whereArgs.toList());
    }
    if (missingWhere)
        throw DbError(QStringLiteral("batch update without a condition"));
    runAll(batch.statements());
    co_return QVariantList{};
}

QCoro::Task<QVariantList> DBHelper::transaction(DbBatch batch)
{
    co_return runAll(batch.statements());
}
