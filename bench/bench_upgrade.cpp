#include "bench_harness.h"
#include "bench_util.h"
#include "earlier_file.h"

#include "helper/db_helper.h"
#include "helper/db_indexes.h"
#include "helper/db_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Opening a file of version 4 whose offline queue holds 5,000 writes (3,200
// product changes, 1,600 purchases stored with their lines, 200 sale
// deletions), which upgrades it, against the sqlite3 C API writing what the
// upgrade writes (the queue's new columns and each entry's store and waits,
// known beforehand, the two new tables, the version) in one transaction on a
// copy of the same file. Both sides end by closing the file. The file holds
// the indexes of a current one, so that Vantro's side makes none.
namespace {

const QString kFolder = QStringLiteral(VANTRO_BENCH_DATA_DIR "/upgrade-5000-writes");

void fail(const QString &what)
{
    std::fprintf(stderr, "upgrade bench: %s\n", qPrintable(what));
    std::exit(1);
}

void putInPlace(const QString &file, const QString &database)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
    if (!QFile::copy(file, database))
        fail(QStringLiteral("cannot copy %1").arg(file));
}

struct Entry
{
    qint64 syncID;
    std::string storeID;
    std::string waitsFor;
    bool waits;
};

struct Files
{
    QByteArray storeHome; // the benchmark store's home
    QByteArray home;      // where Vantro's side finds the file to upgrade
    QString earlier;
    QString baseline;
    std::vector<Entry> upgraded; // the queue as the upgrade leaves it
};

Files &files()
{
    static Files f;
    return f;
}

void setUpVantro()
{
    DBHelper::closeForTesting();
    qputenv("HOME", files().home);
    QDir().mkpath(QFileInfo(DBHelper::databasePath()).absolutePath());
    putInPlace(files().earlier, DBHelper::databasePath());
}

void openAndClose()
{
    DBHelper::database();
    DBHelper::closeForTesting();
    qputenv("HOME", files().storeHome); // the other benchmarks' store again
}

void check(sqlite3 *db, int result)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

void writeUpgrade()
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(files().baseline.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr));
    QStringList statements{"PRAGMA journal_mode = WAL",
                           "PRAGMA synchronous = FULL",
                           "BEGIN",
                           "ALTER TABLE sync_history ADD COLUMN storeID TEXT",
                           "ALTER TABLE sync_history ADD COLUMN waitsFor TEXT",
                           "ALTER TABLE sync_history ADD COLUMN notHeldBy TEXT",
                           db_schema::table("deleted_records")->createStatement(),
                           db_schema::table("listed_payments")->createStatement()};
    for (const QString &sql : std::as_const(statements))
        check(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr));
    sqlite3_stmt *update = nullptr;
    check(db, sqlite3_prepare_v2(
                  db, "UPDATE sync_history SET storeID = ?, waitsFor = ? WHERE syncID = ?", -1,
                  &update, nullptr));
    for (const Entry &entry : files().upgraded) {
        sqlite3_bind_text(update, 1, entry.storeID.data(), int(entry.storeID.size()),
                          SQLITE_STATIC);
        if (entry.waits)
            sqlite3_bind_text(update, 2, entry.waitsFor.data(), int(entry.waitsFor.size()),
                              SQLITE_STATIC);
        else
            sqlite3_bind_null(update, 2);
        sqlite3_bind_int64(update, 3, entry.syncID);
        check(db, sqlite3_step(update));
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    const QByteArray last =
        QStringLiteral("PRAGMA user_version = %1; COMMIT").arg(db_schema::kVersion).toUtf8();
    check(db, sqlite3_exec(db, last.constData(), nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// Made once: the earlier file, and the queue as Vantro's upgrade leaves it.
void prepare()
{
    Files &f = files();
    f.storeHome = qgetenv("HOME");
    f.home = (kFolder + QStringLiteral("/home")).toUtf8();
    f.earlier = kFolder + QStringLiteral("/version-4");
    f.baseline = kFolder + QStringLiteral("/baseline");
    QDir().mkpath(kFolder);
    QFile::remove(f.earlier);
    const QString failure = vantro_test::writeEarlierFileAt(
        f.earlier, 4,
        vantro_test::longQueue(1600, 200) + db_schema::indexStatements() +
            QStringList{"DROP TABLE deleted_records", "DROP TABLE listed_payments"});
    if (!failure.isEmpty())
        fail(failure);
    setUpVantro();
    const QString upgraded = DBHelper::databasePath();
    openAndClose();
    bench::RawDatabase db(upgraded);
    if (db.query("PRAGMA user_version", {}).at(0).at(0) != std::to_string(db_schema::kVersion))
        fail(QStringLiteral("the file was not upgraded"));
    for (const auto &row : db.query("SELECT syncID, storeID, waitsFor, waitsFor IS NOT NULL FROM "
                                    "sync_history ORDER BY syncID",
                                    {}))
        f.upgraded.push_back({std::stoll(row.at(0)), row.at(1), row.at(2), row.at(3) == "1"});
    if (f.upgraded.size() != 5000)
        fail(QStringLiteral("the queue holds %1 entries").arg(f.upgraded.size()));
}

} // namespace

void registerUpgradeBenchmarks()
{
    const QString group = QStringLiteral("upgrade/version_4_queue_of_5000");
    bench::setTarget(group, {2.0, 0.0, 20});
    bench::addPair(
        group, openAndClose, writeUpgrade,
        [] {
            if (files().upgraded.empty())
                prepare();
            setUpVantro();
        },
        [] {
            if (files().upgraded.empty())
                prepare();
            putInPlace(files().earlier, files().baseline);
        });
}
