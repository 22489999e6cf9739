#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"

#include "controllers/backup_sets.h"
#include "controllers/providers.h"
#include "helper/backup_file.h"
#include "helper/db_helper.h"
#include "helper/db_indexes.h"
#include "helper/func_helper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTimer>

#include <csv.h>
#include <mimalloc.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Backups of the products and of the invoices with their lines: Vantro's
// export (read, record texts, CSV, atomic write) and restore (read, key rule,
// one transaction) against the sqlite3 C API writing the same rows as CSV
// with libcsv (csv_write into a buffer and one fwrite per row: csv_fwrite's
// fputc per byte would time the C library's locking) and reading them back
// into one transaction with one prepared statement per table.
namespace {

using Keys = std::vector<std::string>;

struct SetUp
{
    backup::DataSet set;
    std::vector<std::string> tables;
    std::vector<Keys> keys;
    QString vantroFile;
    QString storeID = bench::kStoreID; // the store whose rows a restore replaces
    double growthMb = 300;             // what a restore may add to the peak memory
};

const std::string kDivider = "{divider-divider: divider-divider}";

Providers &providers()
{
    static Providers *p = new Providers;
    return *p;
}

SetUp make(backup::DataSet set, std::vector<std::string> tables)
{
    SetUp s{set, std::move(tables), {}, {}};
    for (const QStringList &list : backup::keysOf(set)) {
        Keys keys;
        for (const QString &key : list)
            keys.push_back(key.toStdString());
        s.keys.push_back(keys);
    }
    return s;
}

// Writes a backup file of `count` generated records of the set into the
// backup folder once, and names it as the set's file to restore.
using RecordValue = QByteArray (*)(const QString &key, int n);
QString generatedFile(backup::DataSet set, const char *kind, int count, RecordValue value,
                      const QString &storeID = bench::kStoreID)
{
    const QString name = QStringLiteral("bench_%1_%2.csv").arg(count).arg(QLatin1String(kind));
    const QString path = func_helper::backupFolder() + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const QStringList keys = backup::keysOf(set).first();
    backup_file::FileOutput output(name);
    backup_file::Writer writer(false, &output);
    QList<QByteArray> values(keys.size());
    for (int n = 0; n < count; ++n) {
        for (qsizetype k = 0; k < keys.size(); ++k)
            values[k] =
                keys.at(k) == QLatin1String("storeID") ? storeID.toUtf8() : value(keys.at(k), n);
        writer.add(keys, values);
    }
    writer.finish();
    output.commit();
    return path;
}

// VANTRO_BENCH_PRODUCTS makes the products restore read a generated file of
// that many products (without pictures) instead of the export's: the restore
// of a store much larger than the generated one.
int productFileCount()
{
    return qEnvironmentVariableIntValue("VANTRO_BENCH_PRODUCTS");
}

QByteArray productValue(const QString &key, int n)
{
    static const char *words[] = {"Rice",  "Milk", "Bread", "Soap",  "Tea",
                                  "Sugar", "Oil",  "Salt",  "Juice", "Beans"};
    const QByteArray number = QByteArray::number(n);
    if (key == QLatin1String("productID"))
        return "bench-file-product-" + number;
    if (key == QLatin1String("productName"))
        return QByteArray(words[n % 10]) + ' ' + number;
    if (key == QLatin1String("categoryID"))
        return bench::categoryID(n % bench::size().categories).toUtf8();
    if (key == QLatin1String("barcode"))
        return QByteArray::number(500000000000LL + n);
    if (key == QLatin1String("expiryDate"))
        return n % 7 ? QByteArray("2031-01-01") : QByteArray();
    for (const char *image : {"image", "imageTwo", "imageThree", "imageFour"}) {
        if (key == QLatin1String(image))
            return "null";
    }
    if (key == QLatin1String("itemsLeft") || key == QLatin1String("oldItemsLeft"))
        return QByteArray::number(20 + n % 200);
    if (key == QLatin1String("sellingPrice"))
        return QByteArray::number(2 + n % 95) + ".50";
    if (key == QLatin1String("costPrice"))
        return QByteArray::number(1 + n % 90) + ".25";
    if (key == QLatin1String("createdAt") || key == QLatin1String("updatedAt"))
        return "July 5, 2023 3:04 PM";
    return QByteArray::number(n % 10);
}

SetUp &products()
{
    static SetUp s = [] {
        SetUp set = make(backup::DataSet::Products, {"products"});
        if (const int count = productFileCount(); count > 0)
            set.vantroFile =
                generatedFile(backup::DataSet::Products, "products", count, &productValue);
        return set;
    }();
    return s;
}

// One product with four photos as large as a pick keeps them: a record of
// some 85 MiB, in a store of its own so that the generated store's products
// stay as they are for the benchmarks that follow.
QByteArray photoValue(const QString &key, int n)
{
    static const QByteArray photo = [] {
        QByteArray bytes(func_helper::kMaxImageBytes, '\0');
        for (qint64 i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 131 + (i >> 13));
        return bytes.toBase64();
    }();
    for (const char *image : {"image", "imageTwo", "imageThree", "imageFour"}) {
        if (key == QLatin1String(image))
            return photo;
    }
    return productValue(key, n);
}

SetUp &photos()
{
    static SetUp s = [] {
        SetUp set = make(backup::DataSet::Products, {"products"});
        set.storeID = QStringLiteral("bench-photo-store");
        set.vantroFile =
            generatedFile(backup::DataSet::Products, "photos", 1, &photoValue, set.storeID);
        // About twice the record: the record itself and SQLite's row of it.
        set.growthMb = 2.0 * double(QFile(set.vantroFile).size()) / (1 << 20) + 20;
        return set;
    }();
    return s;
}

// A stock history of purchases each with a photo of its supplier's invoice
// (2 MiB, as base64 text) and one line, in a store of its own: the export
// writes a file of some 530 MB that memory never holds at once. The rows
// go again when the run ends.
sqlite3 *openRaw();

int stockPurchases()
{
    return bench::size().smoke ? 5 : 200;
}

constexpr qint64 kInvoicePhotoBytes = 2 << 20;

// Removes the purchases of a store of the run's own.
void dropPurchases(const std::string &storeID)
{
    sqlite3 *db = openRaw();
    for (const char *table : {"purchases", "purchase_products"})
        sqlite3_exec(
            db,
            (std::string("DELETE FROM ") + table + " WHERE storeID = '" + storeID + "'").c_str(),
            nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void dropStockHistory()
{
    dropPurchases("bench-stock-store");
}

SetUp &stockHistory()
{
    static SetUp s = [] {
        SetUp set = make(backup::DataSet::Purchases, {"purchases", "purchase_products"});
        set.storeID = QStringLiteral("bench-stock-store");
        QByteArray photo(kInvoicePhotoBytes, '\0');
        for (qint64 i = 0; i < photo.size(); ++i)
            photo[i] = char(i * 167 + (i >> 11));
        const QByteArray file = photo.toBase64();
        dropStockHistory();
        std::atexit(&dropStockHistory);
        sqlite3 *db = openRaw();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *header = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO purchases (purchaseID, storeID, supplierID, employeeID, "
                           "invoiceID, date, total, genID, due, file, amountPaid, note, "
                           "dateRecord, createdAt, updatedAt) VALUES (?1, 'bench-stock-store', "
                           "'s1', 'e1', ?1, '2024-01-02', '500.0', ?1, '2024-02-01', ?2, "
                           "'500.0', 'photo of the invoice', '2024-01-02', 'January 2, 2024', "
                           "'January 2, 2024')",
                           -1, &header, nullptr);
        sqlite3_stmt *line = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO purchase_products (ppID, storeID, genID, productID, "
                           "available, quantity, costPrice, sellingPrice, tax, amountPaid) "
                           "VALUES (?1, 'bench-stock-store', ?1, 'p1', '10', '10', '50.0', "
                           "'60.0', '0', '500.0')",
                           -1, &line, nullptr);
        for (int n = 0; n < stockPurchases(); ++n) {
            const std::string id = "bench-stock-" + std::to_string(n);
            for (sqlite3_stmt *statement : {header, line}) {
                sqlite3_bind_text(statement, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
                if (statement == header)
                    sqlite3_bind_text(statement, 2, file.constData(), int(file.size()),
                                      SQLITE_STATIC);
                sqlite3_step(statement);
                sqlite3_reset(statement);
            }
        }
        sqlite3_finalize(header);
        sqlite3_finalize(line);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return set;
    }();
    return s;
}

SetUp &invoices()
{
    static SetUp s = make(backup::DataSet::Invoices, {"invoices", "invoice_products"});
    return s;
}

// The suppliers restore reads a file of its own: a million suppliers (the
// store itself has few), written once into the backup folder.
// VANTRO_BENCH_SUPPLIERS sets another count (a full-size suppliers file on
// the smoke store, without generating the whole store).
int supplierCount()
{
    if (const int count = qEnvironmentVariableIntValue("VANTRO_BENCH_SUPPLIERS"); count > 0)
        return count;
    return bench::size().smoke ? 2000 : 1'000'000;
}

QByteArray supplierValue(const QString &key, int n)
{
    if (key == QLatin1String("supplierID"))
        return "bench-supplier-" + QByteArray::number(n);
    return key.toUtf8() + " of supplier " + QByteArray::number(n);
}

SetUp &suppliers()
{
    static SetUp s = [] {
        SetUp set = make(backup::DataSet::Suppliers, {"suppliers"});
        set.vantroFile =
            generatedFile(backup::DataSet::Suppliers, "suppliers", supplierCount(), &supplierValue);
        return set;
    }();
    return s;
}

// What a restore costs beside its time: the process's peak resident memory
// during the restore, and the longest the interface thread went without
// running its events (a timer asks every 5 ms).
struct Watch
{
    double peakMb = 0;
    double growthMb = 0; // the peak less what the process held as the restore began
    double stallMs = 0;
    bool unmeasured = false; // a run whose peak could not be restarted
};
QMap<QString, Watch> g_watched;

QString notMeasured(const Watch &watch)
{
    return watch.unmeasured ? QStringLiteral(", the peak could not be restarted: not measured")
                            : QString();
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// False when the peak could not be restarted from the current size: the
// peak read afterwards would then say nothing of the work measured.
bool resetPeakMemory()
{
    mi_collect(true); // what earlier work freed goes back to the system first
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || clear.write("5") != 1)
        return false;
    const qint64 peakKb = statusKb("VmHWM:");
    // Restarted, the peak is the size the process has now, within what the
    // statement itself allotted.
    return peakKb > 0 && peakKb <= statusKb("VmRSS:") + 4096;
}

// What Vantro's restore does last in its transaction: the indexes of the
// replaced tables tidied (see db_schema::compactAfterReplacing). The
// baseline does the same work and leaves the file as Vantro would.
bool compactReplaced(sqlite3 *db, const std::vector<std::string> &tables)
{
    for (const std::string &table : tables) {
        for (const QString &statement :
             db_schema::compactAfterReplacing(QString::fromStdString(table))) {
            if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                return false;
        }
    }
    return true;
}

sqlite3 *openRaw()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(DBHelper::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void vantroExport(SetUp &s)
{
    const auto path = bench::run(backup::exportSet(
        providers(), s.set, s.storeID, QStringLiteral("Bench Store"), QDate(2024, 1, 2)));
    if (s.set != backup::DataSet::Products || productFileCount() <= 0)
        s.vantroFile = path.value_or(QString());
}

void baselineExport(const SetUp &s)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                         QStringLiteral("/baseline_%1.csv").arg(backup::info(s.set).action);
    bench::RawDatabase db(DBHelper::databasePath());
    FILE *file = std::fopen((path + QStringLiteral(".part")).toLocal8Bit().constData(), "wb");
    std::string record;
    std::string field;
    bool first = true;
    const auto row = [&](const std::string &text) {
        if (!first)
            std::fputs("\r\n", file);
        first = false;
        field.resize(text.size() * 2 + 2);
        field.resize(csv_write(field.data(), field.size(), text.data(), text.size()));
        std::fwrite(field.data(), 1, field.size(), file);
    };
    for (size_t t = 0; t < s.tables.size(); ++t) {
        if (t)
            row(kDivider);
        const Keys &keys = s.keys[t];
        std::string sql = "SELECT ";
        for (size_t k = 0; k < keys.size(); ++k)
            sql += (k ? ", " : "") + keys[k];
        sql += " FROM " + s.tables[t] + " WHERE storeID = ?";
        for (const auto &values : db.query(sql.c_str(), {s.storeID})) {
            record.clear();
            record += '{';
            for (size_t k = 0; k < keys.size(); ++k) {
                if (k)
                    record += ", ";
                record += keys[k] + ": " + values[k];
            }
            record += "}";
            row(record);
        }
    }
    // Vantro's QSaveFile syncs the file to disk before it takes its name.
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
}

void vantroRestore(const SetUp &s)
{
    bench::run(backup::restoreSet(providers(), s.set, s.storeID, s.vantroFile));
}

void watchedRestore(const SetUp &s, const QString &group)
{
    const bool reset = resetPeakMemory();
    const double startMb = statusKb("VmRSS:") / 1024.0;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(5);
    clock.start();
    vantroRestore(s);
    worst = std::max(worst, clock.elapsed() - last);
    tick.stop();
    Watch &watch = g_watched[group];
    watch.unmeasured = watch.unmeasured || !reset;
    const double peakMb = statusKb("VmHWM:") / 1024.0;
    watch.peakMb = std::max(watch.peakMb, peakMb);
    watch.growthMb = std::max(watch.growthMb, peakMb - startMb);
    watch.stallMs = std::max(watch.stallMs, double(worst));
    // The benchmark process holds the whole generated store's work beside the
    // restore: the target is on what the restore itself adds.
    const double maxGrowthMb = s.growthMb;
    constexpr double kStallMs = 100;
    bench::setNote(group,
                   QStringLiteral("peak %1 MB (restore adds %2 MB <= %3), stall %4 ms <= %5")
                           .arg(watch.peakMb, 0, 'f', 0)
                           .arg(watch.growthMb, 0, 'f', 0)
                           .arg(maxGrowthMb, 0, 'f', 0)
                           .arg(watch.stallMs, 0, 'f', 0)
                           .arg(kStallMs) +
                       notMeasured(watch),
                   !watch.unmeasured && watch.growthMb <= maxGrowthMb && watch.stallMs <= kStallMs);
}

// What an export adds to the process's peak memory: a streamed export holds
// a few copies of its largest record (a row, its record text, the file's
// buffer), whatever the size of the file.
void watchedExport(SetUp &s, const QString &group)
{
    const bool reset = resetPeakMemory();
    const double startMb = statusKb("VmRSS:") / 1024.0;
    vantroExport(s);
    Watch &watch = g_watched[group];
    watch.unmeasured = watch.unmeasured || !reset;
    watch.peakMb = std::max(watch.peakMb, statusKb("VmHWM:") / 1024.0);
    watch.growthMb = std::max(watch.growthMb, watch.peakMb - startMb);
    const double recordMb = double(backup_file::base64Size(kInvoicePhotoBytes)) / (1 << 20);
    const double maxGrowthMb = 8 * recordMb + 32;
    bench::setNote(group,
                   QStringLiteral("file %1 MB, export adds %2 MB <= %3")
                           .arg(double(QFile(s.vantroFile).size()) / (1 << 20), 0, 'f', 0)
                           .arg(watch.growthMb, 0, 'f', 0)
                           .arg(maxGrowthMb, 0, 'f', 0) +
                       notMeasured(watch),
                   !watch.unmeasured && watch.growthMb <= maxGrowthMb);
}

void onField(void *data, size_t size, void *context)
{
    static_cast<std::vector<std::string> *>(context)->emplace_back(static_cast<const char *>(data),
                                                                   size);
}

// The key rule in its plainest form.
std::vector<std::string> split(const std::string &record, const Keys &keys)
{
    std::vector<std::string> values(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string key = keys[k] + ":";
        size_t start = record.find(key);
        if (start == std::string::npos)
            std::exit(1);
        start += key.size();
        size_t end = record.size();
        if (k + 1 < keys.size()) {
            const size_t cut = record.find(", " + keys[k + 1] + ":", start);
            if (cut != std::string::npos)
                end = cut;
        } else if (record.back() == '}') {
            end -= 1;
        }
        while (start < end && record[start] == ' ')
            ++start;
        values[k] = record.substr(start, end - start);
    }
    return values;
}

void baselineRestore(const SetUp &s)
{
    QFile in(s.vantroFile);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    csv_parser parser;
    csv_init(&parser, 0);
    std::vector<std::string> fields;
    csv_parse(&parser, bytes.constData(), size_t(bytes.size()), onField, nullptr, &fields);
    csv_fini(&parser, onField, nullptr, &fields);
    csv_free(&parser);

    sqlite3 *db = openRaw();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string &table : s.tables) {
        // The generated store is the only one, but for the photos' own.
        const std::string where = s.storeID == bench::kStoreID
                                      ? std::string()
                                      : " WHERE storeID = '" + s.storeID.toStdString() + "'";
        sqlite3_exec(db, ("DELETE FROM " + table + where).c_str(), nullptr, nullptr, nullptr);
    }
    size_t table = 0;
    sqlite3_stmt *insert = nullptr;
    for (const std::string &field : fields) {
        if (field == kDivider) {
            sqlite3_finalize(insert);
            insert = nullptr;
            ++table;
            continue;
        }
        const Keys &keys = s.keys[table];
        if (!insert) {
            std::string sql = "INSERT INTO " + s.tables[table] + " (";
            std::string marks;
            int bound = 0;
            for (const std::string &key : keys) {
                if (key == "paymentRef") // the restore does not store it
                    continue;
                sql += (bound ? ", " : "") + key;
                marks += bound++ ? ", ?" : "?";
            }
            sql += ") VALUES (" + marks + ")";
            sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        }
        const std::vector<std::string> values = split(field, keys);
        int column = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (keys[k] == "paymentRef")
                continue;
            sqlite3_bind_text(insert, ++column, values[k].data(), int(values[k].size()),
                              SQLITE_TRANSIENT);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::exit(1);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    compactReplaced(db, s.tables);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Both restores rewrite tables of the generated store from a file: the rows
// as generated are kept aside and put back when the run ends.
std::vector<std::string> g_kept;

void putGeneratedBack()
{
    sqlite3 *db = openRaw();
    for (const std::string &table : g_kept) {
        const std::string copy = "bench_generated_" + table;
        const std::string steps[] = {"BEGIN", "DELETE FROM " + table,
                                     "INSERT INTO " + table + " SELECT * FROM " + copy,
                                     "DROP TABLE " + copy, "COMMIT"};
        bool done = true;
        for (const std::string &step : steps) {
            if (sqlite3_exec(db, step.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                // Nothing half done: the table keeps what the run left in it.
                std::fprintf(stderr, "the generated %s were not put back: %s\n", table.c_str(),
                             sqlite3_errmsg(db));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                done = false;
                break;
            }
        }
        // Otherwise the next run's searches read the pieces every row left
        // in the trigram index; on its own, so that a failure keeps the rows.
        if (done && !compactReplaced(db, {table}))
            std::fprintf(stderr, "the %s index was not tidied: %s\n", table.c_str(),
                         sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}

void keepGenerated(const SetUp &s)
{
    if (g_kept.empty())
        std::atexit(&putGeneratedBack);
    for (const std::string &table : s.tables) {
        if (std::find(g_kept.begin(), g_kept.end(), table) != g_kept.end())
            continue;
        g_kept.push_back(table);
        const std::string copy = "bench_generated_" + table;
        sqlite3 *db = openRaw();
        sqlite3_exec(db,
                     ("DROP TABLE IF EXISTS " + copy + "; CREATE TABLE " + copy +
                      " AS SELECT * FROM " + table)
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

void addSet(const QString &name, SetUp &(*set)(), bool exported = true)
{
    // A full-size run moves hundreds of megabytes per operation: one each.
    const bench::Target target{2.0, 0.0, bench::size().smoke ? 3 : 1};
    const QString exportGroup = QStringLiteral("backup/export_") + name;
    const QString restoreGroup = QStringLiteral("backup/restore_") + name;
    if (exported) {
        bench::setTarget(exportGroup, target);
        bench::addPair(
            exportGroup, [set] { vantroExport(set()); }, [set] { baselineExport(set()); });
    }
    // The restores read the file of Vantro's export above (or their own).
    bench::setTarget(restoreGroup, target);
    // The restore reads the file of the export: made first when the export
    // did not run.
    const auto keep = [set] {
        if (set().vantroFile.isEmpty())
            vantroExport(set());
        if (set().storeID == bench::kStoreID)
            keepGenerated(set());
    };
    bench::addPair(
        restoreGroup, [set, restoreGroup] { watchedRestore(set(), restoreGroup); },
        [set] { baselineRestore(set()); }, keep, keep);
}

// The queue a restore meets after a day's work offline, put in place before
// each restore (which changes it) and gone again once the baseline runs and
// when the run ends.
constexpr const char *kQueuedMark = "bench-queued";

void dropQueue()
{
    sqlite3 *db = openRaw();
    sqlite3_exec(
        db,
        (std::string("DELETE FROM sync_history WHERE createdAt = '") + kQueuedMark + "'").c_str(),
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Runs each statement with the mark, the store and a count of rows to queue.
void queue(const std::vector<const char *> &statements, const QString &storeID, int count)
{
    static const bool dropped = [] { return std::atexit(&dropQueue) == 0; }();
    (void)dropped;
    dropQueue();
    sqlite3 *db = openRaw();
    const std::string store = storeID.toStdString();
    for (const char *sql : statements) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, kQueuedMark, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, store.data(), int(store.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, count);
        if (sqlite3_step(statement) != SQLITE_DONE)
            std::exit(1);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// Entries of the store's invoices: sales not sent yet, payments, and deletes
// (a delete of a record the file brings back becomes the change that sends
// it).
void queueInvoices(int count)
{
    queue({"INSERT INTO sync_history (tableName, dataID, action, createdAt, storeID) SELECT "
           "'invoices', invoiceID, CASE rowid % 4 WHEN 0 THEN 'update' WHEN 1 THEN 'delete' "
           "ELSE 'insert' END, ?1, storeID FROM invoices WHERE storeID = ?2 LIMIT ?3"},
          bench::kStoreID, count);
}

// A store of its own with purchases of one line each, whose restore meets
// deletes of its purchases (queued under their genIDs) and as many counts
// waiting for them. The rows go again when the run ends.
const QString kQueueStore = QStringLiteral("bench-queue-store");

int queueStorePurchases()
{
    return bench::size().smoke ? 50 : 10'000;
}

void dropQueueStore()
{
    dropPurchases(kQueueStore.toStdString());
}

SetUp &queuedPurchases()
{
    static SetUp s = [] {
        SetUp set = make(backup::DataSet::Purchases, {"purchases", "purchase_products"});
        set.storeID = kQueueStore;
        dropQueueStore();
        std::atexit(&dropQueueStore);
        sqlite3 *db = openRaw();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const std::string count = std::to_string(queueStorePurchases());
        const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                    "FROM n WHERE i + 1 < " +
                                    count + ") ";
        sqlite3_exec(db,
                     (numbers +
                      "INSERT INTO purchases (purchaseID, storeID, supplierID, employeeID, "
                      "invoiceID, date, total, genID, due, amountPaid, note, dateRecord, "
                      "createdAt, updatedAt) SELECT 'bench-queue-purchase-' || i, "
                      "'bench-queue-store', 's1', 'e1', 'INV-' || i, '2024-01-02', '500.0', "
                      "'bench-queue-gen-' || i, '2024-02-01', '500.0', '', '2024-01-02', "
                      "'January 2, 2024', 'January 2, 2024' FROM n")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     (numbers +
                      "INSERT INTO purchase_products (ppID, storeID, genID, productID, available, "
                      "quantity, costPrice, sellingPrice, tax, amountPaid) SELECT "
                      "'bench-queue-line-' || i, 'bench-queue-store', 'bench-queue-gen-' || i, "
                      "'p1', '10', '10', '50.0', '60.0', '0', '500.0' FROM n")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return set;
    }();
    return s;
}

void queuePurchases(int count)
{
    queue({"INSERT INTO sync_history (tableName, dataID, action, createdAt, storeID) SELECT "
           "'purchases', genID, 'delete', ?1, storeID FROM purchases WHERE storeID = ?2 LIMIT "
           "?3 / 2",
           "INSERT INTO sync_history (tableName, dataID, action, createdAt, storeID, waitsFor) "
           "SELECT 'products', 'bench-waiting-' || genID, 'update', ?1, storeID, genID FROM "
           "purchases WHERE storeID = ?2 LIMIT ?3 / 2"},
          kQueueStore, count);
}

// A restore with a queue of `count` entries, against the same plain
// restore: the queue's share grows with it, no faster. `maxRatio`: what the
// restore costs against the plain one with a short queue already (the
// purchases restore of a small store reads each purchase's lines with it,
// two to three times the plain one); a queue read once per restored row
// would put the long queue's row far past it.
void addQueuedRestore(const QString &name, SetUp &(*set)(), void (*fill)(int), int count,
                      double maxRatio)
{
    const QString group = QStringLiteral("backup/restore_%1_queued_%2").arg(name).arg(count);
    bench::setTarget(group, {maxRatio, 0.0, bench::size().smoke ? 3 : 1});
    const int queued = bench::size().smoke ? count / 100 : count;
    bench::addPair(
        group, [set, group] { watchedRestore(set(), group); }, [set] { baselineRestore(set()); },
        [set, fill, queued] {
            if (set().vantroFile.isEmpty())
                vantroExport(set());
            if (set().storeID == bench::kStoreID)
                keepGenerated(set());
            fill(queued);
        },
        [] { dropQueue(); });
}

} // namespace

void registerBackupBenchmarks()
{
    qunsetenv("VANTRO_SERVICE_URL");
    addSet(QStringLiteral("products"), &products);
    addSet(QStringLiteral("invoices"), &invoices);
    for (const int count : {2000, 20000})
        addQueuedRestore(QStringLiteral("invoices"), &invoices, &queueInvoices, count, 2.0);
    for (const int count : {1000, 10000})
        addQueuedRestore(QStringLiteral("purchases"), &queuedPurchases, &queuePurchases, count,
                         4.0);
    addSet(QStringLiteral("suppliers"), &suppliers, false);
    addSet(QStringLiteral("four_photos"), &photos, false);
    // The stock history is exported only: memory, not the restore, is at stake.
    const QString stock = QStringLiteral("backup/export_stock_history");
    bench::setTarget(stock, {2.0, 0.0, bench::size().smoke ? 3 : 1});
    bench::addPair(
        stock, [stock] { watchedExport(stockHistory(), stock); },
        [] { baselineExport(stockHistory()); }, [] { stockHistory(); }, [] { stockHistory(); });
}
