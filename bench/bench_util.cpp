/*
 * Wraps the sqlite3 C API in a small class for the baselines. The constructor opens the file or
 * ends the process. prepare binds QVariant arguments in order. exec runs one statement that should
 * give no rows, and query copies every column of each row out as text. The destructor closes the
 * connection.
 */
#include "bench_util.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

RawDatabase::RawDatabase(const QString &path, Mode mode)
{
    // Read-only unless ReadWrite is passed; an open failure exits with status 1.
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(m_db);
}

sqlite3_stmt *RawDatabase::prepare(const char *sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        // Int and LongLong bind as 64-bit integers; everything else, doubles and null variants
        // included, binds as the UTF-8 text of toString. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, since text goes away at the end of each iteration.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    return stmt;
}

void RawDatabase::exec(const char *sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = prepare(sql, args);
    // Any result other than SQLITE_DONE, a returned row included, ends the process.
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(m_db));
        std::exit(1);
    }
    sqlite3_finalize(stmt);
}

std::vector<std::vector<std::string>> RawDatabase::query(const char *sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = prepare(sql, args);
    std::vector<std::vector<std::string>> rows;
    const int columns = sqlite3_column_count(stmt);
    // Stops at the first result that is not a row, an error included.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            // NULL columns come back as empty strings. The length comes from sqlite3_column_bytes,
            // so embedded zero bytes are kept.
            row.emplace_back(text ? text : "", text ? sqlite3_column_bytes(stmt, c) : 0);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace bench
