#include "helper/db_helper.h"

#include "helper/db_indexes.h"
#include "helper/db_schema.h"
#include "helper/db_upgrade.h"
#include "helper/errors.h"
#include "helper/restore_marks.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <coroutine>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <utility>

namespace {

const QString kConnection = QStringLiteral("vantro");

// The restores under way and the statements waiting for their end, in the
// order they were issued. Used on the interface thread only.
struct RestoreGate
{
    int running = 0;
    // A file that could not be put in WAL mode keeps readers out while a
    // restore writes: reads then wait too.
    bool readsWait = false;
    std::deque<std::coroutine_handle<>> waiting;
    std::function<void()> midwayForTesting;
    std::function<void()> tidyUpForTesting;
    // Table -> its restore mark (see restore_marks::of).
    QHash<QString, quint64> marks;
};
RestoreGate g_gate;

// Awaited by every statement on the main connection before it runs: goes on
// at once unless a restore holds the file.
struct AfterRestore
{
    bool read = false;
    // A statement issued while the waiting ones are being let go (by one of
    // them, as it resumes) takes its place behind those issued before it.
    bool await_ready() const noexcept
    {
        return (g_gate.running == 0 && g_gate.waiting.empty()) || (read && !g_gate.readsWait);
    }
    void await_suspend(std::coroutine_handle<> waiter) { g_gate.waiting.push_back(waiter); }
    void await_resume() const noexcept {}
};

// Counts one restore for as long as it lives; when the last one ends, the
// waiting statements run in their order. One at a time: a statement resumed
// here may start another restore, and the rest then wait for that one.
struct RestoreRunning
{
    explicit RestoreRunning(QStringList tables)
        : m_tables(std::move(tables))
    {
        ++g_gate.running;
    }
    ~RestoreRunning()
    {
        --g_gate.running;
        // Only a restore that stored its rows replaces the rows read before
        // it: one that failed leaves them, and writes built on them stand.
        if (committed)
            moveMarks();
        while (g_gate.running == 0 && !g_gate.waiting.empty()) {
            const std::coroutine_handle<> waiter = g_gate.waiting.front();
            g_gate.waiting.pop_front();
            waiter.resume();
        }
    }
    RestoreRunning(const RestoreRunning &) = delete;
    RestoreRunning &operator=(const RestoreRunning &) = delete;

    // Set once the restore's transaction has been committed.
    bool committed = false;

private:
    void moveMarks()
    {
        for (const QString &table : std::as_const(m_tables))
            ++g_gate.marks[table];
    }
    QStringList m_tables;
};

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

// What a write statement completes with.
enum class WriteAnswer {
    Rowid,    // the new rowid of an insert
    Changes,  // the rows changed by an update or delete
    RawCount, // the rows changed, or the first value a statement that gives rows gives
    NoRow,    // nothing; a row found fails the statement
};

QVariant runWrite(QSqlDatabase &db, const QString &sql, const QVariantList &args,
                  WriteAnswer answer, const QString &failure = {});

QString joinedMarks(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            marks += QLatin1Char(',');
        marks += QLatin1Char('?');
    }
    return marks;
}

QVariant runStatement(QSqlDatabase &db, const DbBatch::Statement &s)
{
    switch (s.kind) {
    case DbBatch::Kind::Insert: {
        const auto &table = checkedTable(s.table);
        if (s.row.isEmpty())
            throw DbError(QStringLiteral("insert into %1 without values").arg(s.table));
        checkColumns(table, s.row);
        const QString sql = QLatin1String("INSERT INTO ") + table.name + QLatin1String(" (") +
                            s.row.keys().join(QLatin1Char(',')) + QLatin1String(") VALUES (") +
                            joinedMarks(s.row.size()) + QLatin1Char(')');
        return runWrite(db, sql, s.row.values(), WriteAnswer::Rowid);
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
        return runWrite(db, sql, s.row.values() + s.args, WriteAnswer::Changes);
    }
    case DbBatch::Kind::Delete: {
        const auto &table = checkedTable(s.table);
        QString sql = QStringLiteral("DELETE FROM %1").arg(table.name);
        if (!s.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + s.where;
        return runWrite(db, sql, s.args, WriteAnswer::Changes);
    }
    case DbBatch::Kind::Raw:
        return runWrite(db, s.where, s.args, WriteAnswer::RawCount);
    case DbBatch::Kind::Require:
        return runWrite(db, s.where, s.args, WriteAnswer::NoRow, s.table);
    }
    return {};
}

// Runs `work` in one transaction of `db`: committed when it returns, rolled
// back when it throws or the commit fails.
template<typename Work>
void inTransaction(QSqlDatabase &db, Work work)
{
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw DbError(error);
    }
}

QVariantList runAll(const QList<DbBatch::Statement> &statements)
{
    QSqlDatabase db = DBHelper::database();
    QVariantList results;
    inTransaction(db, [&] {
        for (const auto &s : statements)
            results.append(runStatement(db, s));
    });
    return results;
}

// Column names are few (the schema's and the aliases written in code) and
// are kept for the program's life. A row's keys point at this storage instead
// of sharing a counted string, so copying a row's keys and dropping them
// touches no reference counts: the read of a page does that thousands of times.
QString columnName(const char *utf8)
{
    static QMutex mutex;
    static auto *names = new QHash<QByteArray, QString>; // never freed: rows outlive everything
    const QByteArray key(utf8);
    QMutexLocker lock(&mutex);
    auto it = names->constFind(key);
    if (it == names->cend())
        it = names->insert(key, QString::fromUtf8(key));
    return QString::fromRawData(it->constData(), it->size());
}

// A prepared read with the shape of its rows, taken once and kept until the
// statement is compiled again (SQLite does that by itself after a change of
// the schema, and "SELECT *" may then give other columns).
struct CachedStatement
{
    sqlite3_stmt *statement = nullptr;
    int shapeCompilation = -1; // the statement's re-prepare count when the shape was taken
    QList<int> columns;        // column indexes in key order; a repeated name keeps its first
    QVariantMap shape;         // every name with an empty value

    const QVariantMap &rowShape()
    {
        const int compilation =
            sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, /*reset*/ 0);
        if (compilation == shapeCompilation)
            return shape;
        const int count = sqlite3_column_count(statement);
        QList<QPair<QString, int>> named;
        named.reserve(count);
        for (int i = 0; i < count; ++i)
            named.append({columnName(sqlite3_column_name(statement, i)), i});
        std::sort(named.begin(), named.end());
        columns.clear();
        shape.clear();
        for (const auto &[name, index] : std::as_const(named)) {
            if (!shape.isEmpty() && std::prev(shape.cend()).key() == name)
                continue;
            shape.insert(shape.cend(), name, QVariant());
            columns.append(index);
        }
        shapeCompilation = compilation;
        return shape;
    }
};

// Reads go straight to SQLite through the driver's own handle: prepared
// statements are kept per statement text, and rows are built without QtSql's
// intermediate copies. This is the hot path of every list and search.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    CachedStatement &statement(sqlite3 *db, const QString &sql)
    {
        if (db != m_db) {
            clear();
            m_db = db;
        }
        if (CachedStatement *cached = m_statements.value(sql))
            return *cached;
        if (m_statements.size() >= kMaxStatements)
            clear(db); // statements built from lists of identifiers vary without end
        sqlite3_stmt *prepared = nullptr;
        const QByteArray text = sql.toUtf8();
        const char *rest = nullptr;
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                               &prepared, &rest) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(prepared);
            throw DbError(error);
        }
        // One text, one statement: a second one would be dropped unseen.
        const char *end = text.constData() + text.size();
        for (; rest && rest < end; ++rest) {
            if (*rest != ';' && !QChar::isSpace(uchar(*rest))) {
                sqlite3_finalize(prepared);
                throw DbError(QStringLiteral("Unable to execute multiple statements at a time"));
            }
        }
        if (!prepared)
            throw DbError(QStringLiteral("No statement to run"));
        auto *cached = new CachedStatement;
        cached->statement = prepared;
        m_statements.insert(sql, cached);
        return *cached;
    }
    // Finalizes every statement; the next read prepares its statement on `db`.
    void clear(sqlite3 *db = nullptr)
    {
        for (CachedStatement *cached : std::as_const(m_statements)) {
            sqlite3_finalize(cached->statement);
            delete cached;
        }
        m_statements.clear();
        m_db = db;
    }

private:
    static constexpr int kMaxStatements = 64;
    sqlite3 *m_db = nullptr;
    QHash<QString, CachedStatement *> m_statements;
};

StatementCache &statementCache()
{
    static StatementCache cache;
    return cache;
}

// Finalizes the cached statements, then closes the connection: SQLite
// closes no handle that still has statements.
void closeConnection()
{
    statementCache().clear();
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

// The connection is closed when the application object goes. Left to QtSql's
// own clean-up at the program's end, the handle would still have the cached
// statements, could not be closed and would never be released.
bool closeAtExitRegistered = false;

void closeAtExit()
{
    closeAtExitRegistered = false;
    closeConnection();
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

// A text as SQLite holds it (UTF-8) as a QString. Most of what a store keeps
// is ASCII, for which the Latin-1 conversion is the same and cheaper.
QString textValue(const char *text, int length)
{
    quint64 bits = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        bits |= word;
    }
    for (; i < length; ++i)
        bits |= uchar(text[i]);
    if ((bits & 0x8080808080808080ULL) == 0)
        return QString::fromLatin1(text, length);
    return QString::fromUtf8(text, length);
}

// The last short text of a column: identifiers, units and dates repeat from
// row to row, and a repeated value shares the text instead of copying it. Its
// bytes are kept too, so that the comparison is a plain memcmp. A column whose
// first rows never repeat (a primary key) stops being compared.
struct RepeatedText
{
    static constexpr int kMaxBytes = 64;
    static constexpr int kGiveUpAfter = 8;
    QString last;
    char bytes[kMaxBytes];
    int size = -1;
    int misses = 0;
    bool hit = false;

    QString take(const char *text, int length)
    {
        const bool tracked = length <= kMaxBytes && (hit || misses < kGiveUpAfter);
        if (!tracked)
            return textValue(text, length);
        if (length == size && std::memcmp(bytes, text, size_t(length)) == 0) {
            hit = true;
            return last;
        }
        ++misses;
        last = textValue(text, length);
        std::memcpy(bytes, text, size_t(length));
        size = length;
        return last;
    }
};

// Makes one field of the current row in `field`, a null QVariant of a new
// row: a null QVariant holds nothing to release, so the value is made in its
// place rather than made elsewhere, moved in, and the null one destroyed. The
// value comes from sqlite3_column_value: one call for the column instead of
// one per question (type, text, length); the statement is only ever used on
// this connection's thread.
void putColumnValue(QVariant *field, sqlite3_stmt *statement, int column, RepeatedText &repeated)
{
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        new (field) QVariant(qlonglong(sqlite3_value_int64(value)));
        return;
    case SQLITE_FLOAT:
        new (field) QVariant(sqlite3_value_double(value));
        return;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        new (field) QVariant(repeated.take(text, sqlite3_value_bytes(value)));
        return;
    }
    case SQLITE_BLOB: {
        const void *blob = sqlite3_value_blob(value);
        new (field)
            QVariant(QByteArray(static_cast<const char *>(blob), sqlite3_value_bytes(value)));
        return;
    }
    default:
        return; // stays null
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

// One value for each of the statement's parameters, no more and no fewer.
void checkArgumentCount(sqlite3_stmt *statement, const QVariantList &args)
{
    if (sqlite3_bind_parameter_count(statement) != args.size())
        throw DbError(QStringLiteral("statement expects %1 values, got %2")
                          .arg(sqlite3_bind_parameter_count(statement))
                          .arg(args.size()));
}

// Reads the rows of `sql`: each goes to `finishRow` (when given) as soon as
// it is made, then into `keep` (when given). Returns the number of rows.
qint64 readRows(QSqlDatabase &db, const QString &sql, const QVariantList &args,
                const RowVisit &finishRow, QList<QVariantMap> *keep)
{
    sqlite3 *handle = nativeHandle(db);
    if (!handle)
        throw DbError(QStringLiteral("the database handle is not SQLite"));
    CachedStatement &cached = statementCache().statement(handle, sql);
    sqlite3_stmt *statement = cached.statement;
    StatementReset reset{statement};
    checkArgumentCount(statement, args);
    for (int i = 0; i < args.size(); ++i)
        bind(statement, i + 1, args.at(i));

    qint64 count = 0;
    int step = sqlite3_step(statement);
    if (step == SQLITE_DONE)
        return count;
    if (step != SQLITE_ROW)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));

    // Taken after the first step: a statement compiled again by SQLite has
    // its new columns only from then on. Every row starts as a copy of this
    // map of the column names (copying a map costs no key comparisons) and
    // its values are then set in key order.
    const QVariantMap &shape = cached.rowShape();
    const QList<int> &columns = cached.columns;
    QVarLengthArray<RepeatedText, 48> repeated(
        columns.size()); // on the stack: no large block per read
    while (step == SQLITE_ROW) {
        QVariantMap row = shape;
        auto field = row.begin();
        for (qsizetype c = 0; c < columns.size(); ++c, ++field)
            putColumnValue(&field.value(), statement, columns[c], repeated[c]);
        if (finishRow)
            finishRow(row);
        if (keep)
            keep->append(std::move(row));
        ++count;
        step = sqlite3_step(statement);
    }
    if (step != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    return count;
}

sqlite3 *checkedHandle(const QSqlDatabase &db)
{
    sqlite3 *handle = nativeHandle(db);
    if (!handle)
        throw DbError(QStringLiteral("the database handle is not SQLite"));
    return handle;
}

// QtSql's null: besides an empty variant, a null text, byte array, date or
// identifier and an invalid date-time or time.
bool nullForQtSql(const QVariant &value)
{
    if (value.isNull())
        return true;
    const void *data = value.constData();
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(data)->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(data)->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(data)->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(data)->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(data)->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid *>(data)->isNull();
    default:
        return false;
    }
}

// A value bound as QtSql's SQLite driver binds it, so that what a write stores
// is what it stored when the writes went through QSqlQuery: QtSql's nulls as
// NULL; whole numbers of types other than int, bool, uint and qint64 (and
// every other type) as their text.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

// A bind that fails (a value over SQLite's limits, no memory) fails the write
// instead of leaving the parameter NULL.
void bindAsQtSql(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (bindValue(statement, index, value) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
}

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    const auto text = [&](const QString &s) {
        return sqlite3_bind_text64(statement, index, reinterpret_cast<const char *>(s.utf16()),
                                   sqlite3_uint64(s.size()) * sizeof(QChar), SQLITE_TRANSIENT,
                                   SQLITE_UTF16);
    };
    if (nullForQtSql(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob64(statement, index, bytes->constData(),
                                   sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return text(value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return text(value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return text(*static_cast<const QString *>(value.constData()));
    default:
        return text(value.toString());
    }
}

// A write runs on the connection's handle through a statement kept per text,
// as the reads do: a sale or a purchase repeats the same few statements for
// each of its lines, and each is compiled once instead of once per line.
QVariant runWrite(QSqlDatabase &db, const QString &sql, const QVariantList &args,
                  WriteAnswer answer, const QString &failure)
{
    sqlite3 *handle = checkedHandle(db);
    sqlite3_stmt *statement = statementCache().statement(handle, sql).statement;
    StatementReset reset{statement};
    checkArgumentCount(statement, args);
    for (int i = 0; i < args.size(); ++i)
        bindAsQtSql(statement, i + 1, args.at(i));
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    switch (answer) {
    case WriteAnswer::Rowid:
        return qlonglong(sqlite3_last_insert_rowid(handle));
    case WriteAnswer::Changes:
        return sqlite3_changes(handle);
    case WriteAnswer::RawCount:
        if (sqlite3_column_count(statement) == 0)
            return QVariant(sqlite3_changes(handle));
        if (step != SQLITE_ROW || sqlite3_column_type(statement, 0) == SQLITE_NULL)
            return QVariant();
        if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(statement, 0));
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                 sqlite3_column_bytes(statement, 0));
    case WriteAnswer::NoRow:
        if (step == SQLITE_ROW)
            throw DbError(failure);
        return 0;
    }
    return {};
}

// A statement of its own (not cached: whole-table work runs rarely), finalized
// when it goes out of scope.
struct OwnStatement
{
    sqlite3_stmt *statement = nullptr;
    OwnStatement(sqlite3 *handle, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) !=
            SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(statement);
            throw DbError(error);
        }
    }
    ~OwnStatement() { sqlite3_finalize(statement); }
    OwnStatement(const OwnStatement &) = delete;
    OwnStatement &operator=(const OwnStatement &) = delete;
};

DbValue rawValue(sqlite3_stmt *statement, int column)
{
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return DbValue::whole(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return {DbValue::Kind::Real, 0, sqlite3_value_double(value), {}};
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return DbValue::text(QByteArray::fromRawData(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_value_blob(value));
        return {DbValue::Kind::Blob, 0, 0.0,
                QByteArray::fromRawData(blob ? blob : "", sqlite3_value_bytes(value))};
    }
    default:
        return {};
    }
}

// `kept`: the value's bytes outlive the statement's step (SQLite then reads
// them where they are, without a copy: a restore's record may hold four
// large pictures); the caller clears the bindings after the step.
void bindRaw(sqlite3_stmt *statement, int index, const DbValue &value, bool kept = false)
{
    const sqlite3_destructor_type copy = kept ? SQLITE_STATIC : SQLITE_TRANSIENT;
    switch (value.kind) {
    case DbValue::Kind::Null:
        sqlite3_bind_null(statement, index);
        return;
    case DbValue::Kind::Integer:
        sqlite3_bind_int64(statement, index, value.integer);
        return;
    case DbValue::Kind::Real:
        sqlite3_bind_double(statement, index, value.real);
        return;
    case DbValue::Kind::Text:
        // Never a null pointer: an empty text is '' and not NULL.
        sqlite3_bind_text64(statement, index, value.bytes.isNull() ? "" : value.bytes.constData(),
                            sqlite3_uint64(value.bytes.size()), copy, SQLITE_UTF8);
        return;
    case DbValue::Kind::Blob:
        sqlite3_bind_blob64(statement, index, value.bytes.isNull() ? "" : value.bytes.constData(),
                            sqlite3_uint64(value.bytes.size()), copy);
        return;
    }
}

// The insert of `columns` into `table`, both checked against the schema.
QString insertStatement(const QString &tableName, const QStringList &columns,
                        bool orReplace = false)
{
    const db_schema::Table &table = checkedTable(tableName);
    if (columns.isEmpty())
        throw DbError(QStringLiteral("insert into %1 without columns").arg(tableName));
    QStringList marks;
    for (const QString &column : columns) {
        if (!table.hasColumn(column))
            throw DbError(QStringLiteral("unknown column %1.%2").arg(table.name, column));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
        .arg(orReplace ? QLatin1String("OR REPLACE ") : QLatin1String(), table.name,
             columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// A restore's own connection to the file, used on the restore's thread only:
// one transaction, one prepared insert per table and column list.
class RestoreConnection : public DbRowWriter
{
public:
    explicit RestoreConnection(const QString &path)
    {
        const int opened =
            sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (opened != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(QStringLiteral("cannot open the database: %1").arg(error));
        }
        // The interface thread's writes are short; wait for them.
        sqlite3_busy_timeout(m_db, 30000);
        exec("PRAGMA synchronous = FULL");
    }
    ~RestoreConnection() override
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inserts.clear(); // finalized before the handle closes
        sqlite3_close(m_db);
    }
    RestoreConnection(const RestoreConnection &) = delete;
    RestoreConnection &operator=(const RestoreConnection &) = delete;

    void begin()
    {
        exec("BEGIN IMMEDIATE");
        m_open = true;
    }
    void commit()
    {
        exec("COMMIT");
        m_open = false;
    }
    // The store's values of a kept column, by key, before its rows go.
    void keep(const DbKeptColumn &kept, const QString &storeID)
    {
        const db_schema::Table &table = checkedTable(kept.table);
        for (const QString &column : {kept.key, kept.column}) {
            if (!table.hasColumn(column))
                throw DbError(QStringLiteral("unknown column %1.%2").arg(table.name, column));
        }
        OwnStatement read(m_db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE storeID = ? AND %2 "
                                               "IS NOT NULL")
                                    .arg(kept.key, kept.column, table.name));
        bind(read.statement, 1, storeID);
        QHash<QString, QVariant> &values = m_kept[keptName(kept.table, kept.column)];
        int step = sqlite3_step(read.statement);
        for (; step == SQLITE_ROW; step = sqlite3_step(read.statement)) {
            const QString key = columnText(read.statement, 0);
            if (!values.contains(key))
                values.insert(key, columnValue(read.statement, 1));
        }
        if (step != SQLITE_DONE)
            fail();
    }
    QVariant replacedValue(const QString &table, const QString &column,
                           const QString &key) const override
    {
        return m_kept.value(keptName(table, column)).value(key);
    }

    // A statement whose every parameter is the store.
    void runForStore(const QString &sql, const QString &storeID)
    {
        OwnStatement run(m_db, sql);
        for (int i = 1; i <= sqlite3_bind_parameter_count(run.statement); ++i)
            bind(run.statement, i, storeID);
        if (sqlite3_step(run.statement) != SQLITE_DONE)
            fail();
    }

    void deleteStoreRows(const QString &table, const QString &storeID)
    {
        checkedTable(table);
        OwnStatement remove(m_db, QStringLiteral("DELETE FROM %1 WHERE storeID = ?").arg(table));
        bind(remove.statement, 1, storeID);
        if (sqlite3_step(remove.statement) != SQLITE_DONE)
            fail();
    }

    // Counts queued behind a purchase's delete wait for its genID. Once a
    // restore brings the purchase back, keepRestored makes that delete the
    // change that names the purchase: they wait for that change instead (a
    // wait for a genID no entry names would never end, and a later delete of
    // the purchase would hold them again).
    void waitForRestoredPurchases(const QString &storeID)
    {
        OwnStatement read(m_db, QStringLiteral("SELECT genID, purchaseID FROM purchases WHERE "
                                               "storeID = ? AND genID IN (SELECT dataID FROM "
                                               "sync_history WHERE tableName = 'purchases' AND "
                                               "action = 'delete' AND (storeID = ? OR storeID IS "
                                               "NULL OR storeID = ''))"));
        bind(read.statement, 1, storeID);
        bind(read.statement, 2, storeID);
        QHash<QString, QString> renamed; // genID to purchaseID, the first read of a genID
        int step = sqlite3_step(read.statement);
        for (; step == SQLITE_ROW; step = sqlite3_step(read.statement)) {
            const QString genID = columnText(read.statement, 0);
            if (!renamed.contains(genID))
                renamed.insert(genID, columnText(read.statement, 1));
        }
        if (step != SQLITE_DONE)
            fail();
        if (renamed.isEmpty())
            return;
        // The waiting entries are read once and each renamed where it names
        // a genID, so that the queue is read once however many purchases
        // came back. `waitsFor` is "id, id"; one that waits for the purchase
        // already only loses the genID.
        OwnStatement waiting(m_db, QStringLiteral("SELECT syncID, waitsFor FROM sync_history "
                                                  "WHERE waitsFor IS NOT NULL AND waitsFor != ''"));
        QList<QPair<qint64, QString>> changed;
        step = sqlite3_step(waiting.statement);
        for (; step == SQLITE_ROW; step = sqlite3_step(waiting.statement)) {
            const QStringList ids = columnText(waiting.statement, 1).split(QStringLiteral(", "));
            QStringList now;
            for (const QString &id : ids) {
                const QString purchaseID = renamed.value(id, id);
                if (purchaseID == id || (!ids.contains(purchaseID) && !now.contains(purchaseID)))
                    now.append(purchaseID);
            }
            if (now != ids)
                changed.append(
                    {sqlite3_column_int64(waiting.statement, 0), now.join(QStringLiteral(", "))});
        }
        if (step != SQLITE_DONE)
            fail();
        OwnStatement rename(m_db, QStringLiteral("UPDATE sync_history SET waitsFor = NULLIF(?, '') "
                                                 "WHERE syncID = ?"));
        for (const auto &[syncID, waitsFor] : std::as_const(changed)) {
            sqlite3_reset(rename.statement);
            bind(rename.statement, 1, waitsFor);
            sqlite3_bind_int64(rename.statement, 2, syncID);
            if (sqlite3_step(rename.statement) != SQLITE_DONE)
                fail();
        }
    }

    // The store's restored records of the table are held here again: no
    // longer deleted on this device.
    void keepRestored(const QString &table, const QString &storeID)
    {
        const QString key = checkedTable(table).keyColumn();
        if (key.isEmpty())
            return;
        // An employee deleted here comes back marked: the service lacks them
        // for this device's delete, and their next change adds them there
        // again. One the service lacks without such a delete was deleted on
        // another device and stays apart.
        if (table == QLatin1String("employees"))
            runForStore(QStringLiteral("INSERT OR IGNORE INTO restored_employees (employeeID) "
                                       "SELECT employeeID FROM employees WHERE storeID = ? AND "
                                       "employeeID IN (SELECT dataID FROM deleted_records)"),
                        storeID);
        // A purchase's delete is kept under its genID as well. Each mark
        // looks its record up by key, as the queue's deletes below do: the
        // marks are read once, however many rows the restore wrote.
        const QString also =
            table == QLatin1String("purchases")
                ? QStringLiteral(" OR EXISTS (SELECT 1 FROM purchases WHERE genID = "
                                 "deleted_records.dataID AND storeID = ?)")
                : QString();
        OwnStatement keep(m_db, QStringLiteral("DELETE FROM deleted_records WHERE EXISTS (SELECT 1 "
                                               "FROM %2 WHERE %1 = deleted_records.dataID AND "
                                               "storeID = ?)%3")
                                    .arg(key, table, also));
        bind(keep.statement, 1, storeID);
        if (!also.isEmpty())
            bind(keep.statement, 2, storeID);
        if (sqlite3_step(keep.statement) != SQLITE_DONE)
            fail();
        // The record brought back wins over its delete still queued, which
        // would take it from the service while the device shows it: the entry
        // becomes the change that sends the row (an update, replayed as an add
        // where the service lacks it; an account's add, as an account's update
        // is never replayed as one). It keeps its syncID, so that a send of
        // the delete out meanwhile does not end it. A purchase's delete names
        // its genID; the change names the purchase.
        const bool isPurchase = !also.isEmpty();
        if (isPurchase)
            waitForRestoredPurchases(storeID);
        const QString sent =
            isPurchase ? QStringLiteral("COALESCE((SELECT purchaseID FROM purchases WHERE genID = "
                                        "sync_history.dataID AND storeID = ? LIMIT 1), dataID)")
                       : QStringLiteral("dataID");
        // Each queued entry looks its record up by key: the queue is read
        // once, however many rows the restore wrote (a list of the restored
        // keys would cost a pass over all of them).
        const QString alsoByGen =
            isPurchase ? QStringLiteral(" OR EXISTS (SELECT 1 FROM purchases WHERE genID = "
                                        "sync_history.dataID AND storeID = ?)")
                       : QString();
        OwnStatement send(
            m_db, QStringLiteral("UPDATE sync_history SET action = ?, dataID = %1, storeID = ?, "
                                 "notHeldBy = NULL WHERE tableName = ? AND action = 'delete' AND "
                                 "(storeID = ? OR storeID IS NULL OR storeID = '') AND (EXISTS "
                                 "(SELECT 1 FROM %3 WHERE %2 = sync_history.dataID AND storeID "
                                 "= ?)%4)")
                      .arg(sent, key, table, alsoByGen));
        int at = 0;
        bind(send.statement, ++at,
             table == QLatin1String("employees") ? QStringLiteral("insert")
                                                 : QStringLiteral("update"));
        if (isPurchase)
            bind(send.statement, ++at, storeID);
        for (const QString &value : {storeID, table, storeID, storeID})
            bind(send.statement, ++at, value);
        if (isPurchase)
            bind(send.statement, ++at, storeID);
        if (sqlite3_step(send.statement) != SQLITE_DONE)
            fail();
    }

    void insert(const QString &table, const QStringList &columns,
                const QList<DbValue> &values) override
    {
        sqlite3_stmt *statement = insertFor(table, columns);
        if (values.size() != columns.size())
            throw DbError(QStringLiteral("a row of %1 has %2 values for %3 columns")
                              .arg(table)
                              .arg(values.size())
                              .arg(columns.size()));
        // `values` holds the bytes until the step is done; no binding
        // outlives it.
        const auto cleared = qScopeGuard([statement] { sqlite3_clear_bindings(statement); });
        for (qsizetype c = 0; c < values.size(); ++c)
            bindRaw(statement, int(c + 1), values.at(c), true);
        step(statement);
    }
    void insert(const QString &table, const QVariantMap &row) override
    {
        insertMap(table, row, false);
    }
    void replace(const QString &table, const QVariantMap &row) override
    {
        insertMap(table, row, true);
    }

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

private:
    [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db))); }
    void step(sqlite3_stmt *statement)
    {
        const int done = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (done != SQLITE_DONE)
            fail();
    }
    void insertMap(const QString &table, const QVariantMap &row, bool orReplace)
    {
        const QStringList columns = row.keys();
        sqlite3_stmt *statement = insertFor(table, columns, orReplace);
        int index = 0;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            bind(statement, ++index, it.value());
        step(statement);
    }
    sqlite3_stmt *insertFor(const QString &table, const QStringList &columns,
                            bool orReplace = false)
    {
        const QString key = (orReplace ? QLatin1String("~") : QLatin1String()) + table +
                            QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')');
        auto it = m_inserts.find(key);
        if (it == m_inserts.end())
            it = m_inserts
                     .emplace(key, std::make_unique<OwnStatement>(
                                       m_db, insertStatement(table, columns, orReplace)))
                     .first;
        return it->second->statement;
    }

    static QString keptName(const QString &table, const QString &column)
    {
        return table + QLatin1Char('.') + column;
    }
    static QString columnText(sqlite3_stmt *statement, int column)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    static QVariant columnValue(sqlite3_stmt *statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, column);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return {};
        default:
            return columnText(statement, column);
        }
    }

    sqlite3 *m_db = nullptr;
    bool m_open = false;
    std::map<QString, std::unique_ptr<OwnStatement>> m_inserts;
    QHash<QString, QHash<QString, QVariant>> m_kept; // "table.column": key to value
};

// Hands the rows on, and calls `midway` once after the first.
class MidwayWriter : public DbRowWriter
{
public:
    MidwayWriter(DbRowWriter &to, std::function<void()> midway)
        : m_to(to)
        , m_midway(std::move(midway))
    {
    }
    void insert(const QString &table, const QStringList &columns,
                const QList<DbValue> &values) override
    {
        m_to.insert(table, columns, values);
        reached();
    }
    void insert(const QString &table, const QVariantMap &row) override
    {
        m_to.insert(table, row);
        reached();
    }
    void replace(const QString &table, const QVariantMap &row) override
    {
        m_to.replace(table, row);
        reached();
    }
    QVariant replacedValue(const QString &table, const QString &column,
                           const QString &key) const override
    {
        return m_to.replacedValue(table, column, key);
    }

private:
    void reached()
    {
        if (m_midway)
            std::exchange(m_midway, {})();
    }
    DbRowWriter &m_to;
    std::function<void()> m_midway;
};

bool replaceOnOwnConnection(const DbStoreRows &job, const std::function<void()> &midway,
                            const std::function<void()> &tidyUp)
{
    RestoreConnection connection(DBHelper::databasePath());
    connection.begin();
    for (const DbKeptColumn &kept : job.kept)
        connection.keep(kept, job.storeID);
    for (const QString &statement : job.before)
        connection.runForStore(statement, job.storeID);
    for (const QString &table : job.tables)
        connection.deleteStoreRows(table, job.storeID);
    MidwayWriter held(connection, midway);
    DbRowWriter &writer = midway ? static_cast<DbRowWriter &>(held) : connection;
    if (!job.write(writer))
        return false; // rolled back when the connection closes
    for (const QString &statement : job.after)
        connection.runForStore(statement, job.storeID);
    for (const QString &table : job.tables)
        connection.keepRestored(table, job.storeID);
    // The tidy-up only speeds later searches: when it fails the restored rows
    // are kept all the same.
    connection.exec("SAVEPOINT compact");
    try {
        if (tidyUp)
            tidyUp();
        for (const QString &table : job.tables) {
            for (const QString &statement : db_schema::compactAfterReplacing(table))
                connection.exec(statement.toUtf8().constData());
        }
        connection.exec("RELEASE compact");
    } catch (const DbError &error) {
        qWarning("the name index was not tidied after a restore: %s",
                 qUtf8Printable(error.message()));
        connection.exec("ROLLBACK TO compact");
        connection.exec("RELEASE compact");
    }
    connection.commit();
    return true;
}

// The indexes, the trigram table and its triggers, made by the first open of
// a file. Later opens (every start) find all of them by name in one read of
// the schema instead of running each statement again.
void ensureIndexes(QSqlDatabase &db)
{
    const QStringList statements = db_schema::indexStatements();
    const QLatin1StringView ifNotExists("IF NOT EXISTS ");
    QStringList names;
    for (const QString &statement : statements) {
        const qsizetype at = statement.indexOf(ifNotExists);
        if (at >= 0)
            names.append(statement.mid(at + ifNotExists.size()).section(QLatin1Char(' '), 0, 0));
    }
    QString marks = QStringLiteral("?");
    for (qsizetype i = 1; i < names.size(); ++i)
        marks += QStringLiteral(",?");
    QSqlQuery present =
        run(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (%1)").arg(marks),
            QVariantList(names.cbegin(), names.cend()));
    if (present.next() && present.value(0).toLongLong() == names.size())
        return;
    present.finish();
    // One commit for all of them: each of its own waited for the disk.
    inTransaction(db, [&] {
        for (const QString &statement : statements)
            exec(db, statement);
    });
}

bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery info = run(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                         {table, column});
    return info.next();
}

void runUpgradeStep(QSqlDatabase &db, const db_schema::UpgradeStep &step)
{
    for (const auto &[tableName, column] : step.addedColumns) {
        const db_schema::Table &table = checkedTable(tableName);
        if (hasColumn(db, tableName, column))
            continue;
        for (const db_schema::Column &declared : table.columns) {
            if (declared.name == column)
                exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(table.name, declared.name, declared.type));
        }
    }
    for (const QString &statement : step.statements)
        exec(db, statement);
}

// The declared tables the file holds.
QSet<QString> tablesHeld(QSqlDatabase &db)
{
    QSet<QString> held;
    QSqlQuery names =
        run(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {});
    while (names.next()) {
        const QString name = names.value(0).toString();
        if (db_schema::table(name))
            held.insert(name);
    }
    return held;
}

// Whether a file whose version is lost still lacks what the step brings.
bool stepStillNeeded(QSqlDatabase &db, const db_schema::UpgradeStep &step,
                     const QSet<QString> &held)
{
    if (!step.addedTable.isEmpty() && !held.contains(step.addedTable))
        return true;
    for (const auto &[table, column] : step.addedColumns) {
        if (!held.contains(table) || !hasColumn(db, table, column))
            return true;
    }
    return step.addedTable.isEmpty() && step.addedColumns.isEmpty();
}

void createSchema(QSqlDatabase &db)
{
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        throw DbError(version.lastError().text());
    const int current = version.value(0).toInt();
    version.finish();
    if (current >= db_schema::kVersion)
        return;
    inTransaction(db, [&] {
        // A file without a schema gets the seventeen tables as declared. An
        // older file keeps its tables and rows, gets any table it lacks (it
        // holds nothing to keep) and runs the steps it misses. One that
        // holds tables at version 0 lost its version (a copy through
        // sqlite3's .dump or .recover) and runs each step it still needs by
        // what it holds: stamped without them, a store kept twice would
        // never open again, and the queue would miss its columns.
        const QSet<QString> held = tablesHeld(db);
        const bool versionLost = current == 0 && !held.isEmpty();
        QList<const db_schema::UpgradeStep *> due;
        for (const db_schema::UpgradeStep &step : db_schema::upgradeSteps()) {
            if (versionLost ? stepStillNeeded(db, step, held)
                            : current > 0 && step.version > current)
                due.append(&step);
        }
        for (const auto &table : db_schema::tables())
            exec(db, table.createStatement());
        for (const db_schema::UpgradeStep *step : std::as_const(due))
            runUpgradeStep(db, *step);
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(db_schema::kVersion));
    });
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

DbBatch &DbBatch::append(const DbBatch &other)
{
    m_statements.append(other.m_statements);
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
    // A handle opened again (after a close, or on a file put in place by a
    // restore) starts without the statements of the one before.
    statementCache().clear();
    const QString path = databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::contains(kConnection)
                          ? QSqlDatabase::database(kConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open())
        throw DbError(QStringLiteral("cannot open the database: %1").arg(db.lastError().text()));
    if (!closeAtExitRegistered) {
        qAddPostRoutine(closeAtExit);
        closeAtExitRegistered = true;
    }
    // WAL keeps readers fast while writing, a restore's long one too; FULL
    // makes every commit survive a power cut.
    QSqlQuery journal = run(db, QStringLiteral("PRAGMA journal_mode = WAL"), {});
    g_gate.readsWait = !journal.next() || journal.value(0).toString().compare(
                                              QLatin1String("wal"), Qt::CaseInsensitive) != 0;
    journal.finish();
    exec(db, QStringLiteral("PRAGMA synchronous = FULL"));
    createSchema(db);
    ensureIndexes(db);
    return db;
}

void DBHelper::closeForTesting()
{
    closeConnection();
}

QCoro::Task<QList<QVariantMap>> DBHelper::rawQuery(QString sql, QVariantList arguments,
                                                   RowVisit finishRow)
{
    co_await AfterRestore{true};
    QSqlDatabase db = database();
    QList<QVariantMap> rows;
    readRows(db, sql, arguments, finishRow, &rows);
    co_return rows;
}

QCoro::Task<qint64> DBHelper::visitRows(QString sql, QVariantList arguments, RowVisit visit)
{
    co_await AfterRestore{true};
    QSqlDatabase db = database();
    co_return readRows(db, sql, arguments, visit, nullptr);
}

QCoro::Task<qint64> DBHelper::insert(QString table, QVariantMap row)
{
    co_await AfterRestore{};
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Insert, table, row, {}, {}}).toLongLong();
}

QCoro::Task<int> DBHelper::update(QString table, QVariantMap row, QString where,
                                  QVariantList whereArgs)
{
    co_await AfterRestore{};
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Update, table, row, where, whereArgs}).toInt();
}

QCoro::Task<int> DBHelper::delete_(QString table, QString where, QVariantList whereArgs)
{
    co_await AfterRestore{};
    QSqlDatabase db = database();
    co_return runStatement(db, {DbBatch::Kind::Delete, table, {}, where, whereArgs}).toInt();
}

QCoro::Task<QVariantList> DBHelper::batchInsert(QString table, QList<QVariantMap> rows)
{
    co_await AfterRestore{};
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
    co_await AfterRestore{};
    runAll(batch.statements());
    co_return QVariantList{};
}

QCoro::Task<QVariantList> DBHelper::transaction(DbBatch batch)
{
    co_await AfterRestore{};
    co_return runAll(batch.statements());
}

QCoro::Task<qint64> DBHelper::readEach(QString sql, QVariantList arguments, QStringList columns,
                                       std::function<void(const QList<DbValue> &)> visit)
{
    co_await AfterRestore{true};
    QSqlDatabase db = database();
    sqlite3 *handle = checkedHandle(db);
    OwnStatement read(handle, sql);
    sqlite3_stmt *statement = read.statement;
    if (sqlite3_bind_parameter_count(statement) != arguments.size())
        throw DbError(QStringLiteral("statement expects %1 values, got %2")
                          .arg(sqlite3_bind_parameter_count(statement))
                          .arg(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        bind(statement, i + 1, arguments.at(i));

    // The index of each asked column; a repeated name keeps its first.
    QList<int> indexes(columns.size(), -1);
    const int count = sqlite3_column_count(statement);
    for (int i = count - 1; i >= 0; --i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (columns.at(c) == name)
                indexes[c] = i;
        }
    }
    QList<DbValue> values(columns.size());
    qint64 rows = 0;
    int step = sqlite3_step(statement);
    while (step == SQLITE_ROW) {
        for (qsizetype c = 0; c < indexes.size(); ++c)
            values[c] = indexes.at(c) < 0 ? DbValue() : rawValue(statement, indexes.at(c));
        visit(values);
        ++rows;
        step = sqlite3_step(statement);
    }
    if (step != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    co_return rows;
}

QCoro::Task<bool> DBHelper::replaceStoreRows(DbStoreRows job)
{
    database(); // the file exists, with its schema and in WAL mode, before the second connection
    RestoreRunning running(job.tables);
    auto work = std::make_shared<DbStoreRows>(std::move(job));
    auto outcome = std::make_shared<std::pair<bool, std::exception_ptr>>(false, nullptr);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    std::unique_ptr<QThread> thread(
        QThread::create([work, outcome, promise, midway = g_gate.midwayForTesting,
                         tidyUp = g_gate.tidyUpForTesting] {
            try {
                outcome->first = replaceOnOwnConnection(*work, midway, tidyUp);
            } catch (...) {
                outcome->second = std::current_exception();
            }
            promise->finish();
        }));
    thread->start();
    co_await finished;
    thread->wait();
    running.committed = outcome->first && !outcome->second;
    if (outcome->second)
        std::rethrow_exception(outcome->second);
    co_return outcome->first;
}

bool DBHelper::restoreRunning()
{
    return g_gate.running > 0;
}

QCoro::Task<> DBHelper::restoreEnded()
{
    co_await AfterRestore{};
}

int DBHelper::waitingForRestore()
{
    return int(g_gate.waiting.size());
}

void DBHelper::setRestoreMidwayForTesting(std::function<void()> hook)
{
    g_gate.midwayForTesting = std::move(hook);
}

void DBHelper::setRestoreTidyUpForTesting(std::function<void()> hook)
{
    g_gate.tidyUpForTesting = std::move(hook);
}

namespace restore_marks {

quint64 of(const QString &table)
{
    return g_gate.marks.value(table);
}

void check(const Check &check)
{
    if (of(check.table) != check.mark)
        throw RestoredMeanwhileError(check.failure);
}

QCoro::Task<QVariantList> transaction(DbBatch batch, QList<Check> checks)
{
    co_await AfterRestore{};
    for (const Check &each : std::as_const(checks))
        check(each);
    co_return runAll(batch.statements());
}

} // namespace restore_marks
