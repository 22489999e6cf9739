#pragma once

#include "await.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace bench {

// The baseline's way to read: the sqlite3 C API on the same file, every
// column of every row copied out as text, nothing else.
class RawDatabase
{
public:
    enum class Mode { ReadOnly, ReadWrite };
    explicit RawDatabase(const QString &path, Mode mode = Mode::ReadOnly);
    ~RawDatabase();
    std::vector<std::vector<std::string>> query(const char *sql, const QVariantList &args);
    // A statement without rows (a write); exits on failure.
    void exec(const char *sql, const QVariantList &args = {});

private:
    sqlite3_stmt *prepare(const char *sql, const QVariantList &args);

    sqlite3 *m_db = nullptr;
};

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return vantro_test::await(std::move(task), 600000);
}
inline void run(QCoro::Task<> &&task)
{
    vantro_test::await(std::move(task), 600000);
}

} // namespace bench
