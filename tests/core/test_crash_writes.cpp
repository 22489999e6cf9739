#include "await.h"
#include "test_env.h"

#include "controllers/backup_sets.h"
#include "controllers/providers.h"
#include "helper/backup_file.h"
#include "helper/db_helper.h"
#include "models/unit_model.h"
#include "schema/unit_schema.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using vantro_test::await;

// Writes run in a child process (this program started again with
// "--writer") that is killed at random moments; the database file is then
// opened again and every write must be whole with its queue entry, or absent.
// The service cannot be reached, so every write is queued.

namespace {

constexpr int kKnownUnits = 400; // units the service already has: no queue entry

const char *kWriterArg = "--writer";
const char *kRestorerArg = "--restorer";
constexpr int kOldSuppliers = 300;
constexpr int kNewSuppliers = 60'000;

QString knownID(int n)
{
    return QStringLiteral("known-%1").arg(n);
}
QString newID(int n)
{
    return QStringLiteral("new-%1").arg(n);
}

UnitSchema newUnit(int n)
{
    UnitSchema u;
    u.unitID = newID(n);
    u.storeID = QStringLiteral("s1");
    u.unit = QStringLiteral("unit %1").arg(n);
    u.createdAt = QStringLiteral("now");
    return u;
}

// The child: inserts new units, updates and deletes some of them and of the
// known ones, announcing itself once its first write is done, until killed.
int runWriter()
{
    for (int n = 0;; ++n) {
        await(UnitModel::insertDB(newUnit(n)));
        if (n == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
        if (n % 3 == 0)
            await(UnitModel::updateDB("s1", "e1", newID(n), "changed", "", ""));
        if (n % 4 == 1)
            await(UnitModel::deleteDB("s1", newID(n - 1)));
        if (n < kKnownUnits) {
            await(UnitModel::updateDB("s1", "e1", knownID(n), "changed", "", ""));
            if (n % 2 == 0)
                await(UnitModel::deleteDB("s1", knownID(n)));
        }
    }
}

// The child of a restore: restores the suppliers file, announcing itself
// with its first report of progress, until killed.
int runRestorer(const QString &path)
{
    Providers providers;
    bool announced = false;
    const auto progress = [&announced](backup::RestoreProgress) {
        if (!announced) {
            std::puts("restoring");
            std::fflush(stdout);
            announced = true;
        }
    };
    await(backup::restoreSet(providers, backup::DataSet::Suppliers, QStringLiteral("s1"), path,
                             progress),
          600000);
    std::puts("restored");
    std::fflush(stdout);
    return 0;
}

QVariantMap supplierRow(const QString &id, const QString &store)
{
    return {{"supplierID", id},     {"storeID", store},       {"supplier", "Supplier " + id},
            {"employeeID", "e1"},   {"mobile", "0800"},       {"email", "s@example.com"},
            {"address", "Main St"}, {"createdAt", "earlier"}, {"updatedAt", "later"}};
}

// A suppliers file of the store "s1" with kNewSuppliers records, in `folder`.
QString newSuppliersFile(const QString &folder)
{
    backup_file::Table table{backup::keysOf(backup::DataSet::Suppliers).first(), {}};
    for (int n = 0; n < kNewSuppliers; ++n) {
        const QVariantMap row = supplierRow(QStringLiteral("new-%1").arg(n), "s1");
        QVariantList values;
        for (const QString &key : table.keys)
            values.append(row.value(key));
        table.records.append(values);
    }
    const QString path = folder + QStringLiteral("/suppliers.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(backup_file::fileBytes({table}));
    return path;
}

} // namespace

class TestCrashWrites : public QObject
{
    Q_OBJECT

private slots:
    void everyWriteIsWholeWithItsQueueEntryOrAbsent()
    {
        for (int round = 0; round < 6; ++round) {
            vantro_test::resetData();
            DbBatch known;
            for (int n = 0; n < kKnownUnits; ++n)
                known.insert(QStringLiteral("units"),
                             {{QStringLiteral("unitID"), knownID(n)},
                              {QStringLiteral("storeID"), QStringLiteral("s1")},
                              {QStringLiteral("unit"), QStringLiteral("known")}});
            await(DBHelper::transaction(known));
            DBHelper::closeForTesting();

            QProcess writer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VANTRO_WRITER_APP"), QCoreApplication::applicationName());
            env.remove(QStringLiteral("VANTRO_SERVICE_URL"));
            writer.setProcessEnvironment(env);
            writer.start(QCoreApplication::applicationFilePath(),
                         {QString::fromLatin1(kWriterArg)});
            QVERIFY(writer.waitForStarted(10000));
            QVERIFY2(QTest::qWaitFor([&] { return writer.canReadLine(); }, 20000),
                     "the writer did not start writing");
            // Somewhere in the middle of its writes.
            QTest::qWait(QRandomGenerator::global()->bounded(10, 400));
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished(10000));

            checkWholeOrAbsent();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A restore killed at any moment leaves the store's old suppliers or the
    // file's, never a mix; another store's suppliers stay.
    void aKilledRestoreLeavesOldOrNewRows()
    {
        QTemporaryDir folder; // outside the data folder, which each round empties
        QVERIFY(folder.isValid());
        const QString path = newSuppliersFile(folder.path());
        int completed = 0;
        for (int round = 0; round < 4; ++round) {
            vantro_test::resetData();
            DbBatch seed;
            for (int n = 0; n < kOldSuppliers; ++n)
                seed.insert("suppliers", supplierRow(QStringLiteral("old-%1").arg(n), "s1"));
            seed.insert("suppliers", supplierRow("other-1", "s2"));
            await(DBHelper::transaction(seed));
            DBHelper::closeForTesting();

            QProcess restorer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VANTRO_WRITER_APP"), QCoreApplication::applicationName());
            env.remove(QStringLiteral("VANTRO_SERVICE_URL"));
            restorer.setProcessEnvironment(env);
            restorer.start(QCoreApplication::applicationFilePath(),
                           {QString::fromLatin1(kRestorerArg), path});
            QVERIFY(restorer.waitForStarted(10000));
            QVERIFY2(QTest::qWaitFor([&] { return restorer.canReadLine(); }, 60000),
                     "the restore did not start");
            QTest::qWait(QRandomGenerator::global()->bounded(0, 600));
            restorer.kill();
            // A restore may have ended by itself before the kill.
            QVERIFY(restorer.state() == QProcess::NotRunning || restorer.waitForFinished(10000));
            completed += restorer.readAll().contains("restored") ? 1 : 0;

            DBHelper::closeForTesting();
            const auto count = [](const char *sql) {
                return await(DBHelper::rawQuery(QString::fromLatin1(sql)))
                    .first()
                    .value("n")
                    .toLongLong();
            };
            const qint64 old = count("SELECT COUNT(*) AS n FROM suppliers WHERE storeID = 's1' "
                                     "AND supplierID LIKE 'old-%'");
            const qint64 fresh = count("SELECT COUNT(*) AS n FROM suppliers WHERE storeID = 's1' "
                                       "AND supplierID LIKE 'new-%'");
            QVERIFY2((old == kOldSuppliers && fresh == 0) || (old == 0 && fresh == kNewSuppliers),
                     qPrintable(QStringLiteral("%1 old and %2 new suppliers").arg(old).arg(fresh)));
            QCOMPARE(count("SELECT COUNT(*) AS n FROM suppliers WHERE storeID = 's2'"), 1);
        }
        qInfo("%d of 4 restores ended before their kill", completed);
    }

private:
    void checkWholeOrAbsent()
    {
        DBHelper::closeForTesting(); // open the file as a new start would
        QHash<QString, QVariantMap> rows;
        for (const QVariantMap &row : await(DBHelper::rawQuery("SELECT * FROM units")))
            rows.insert(row.value("unitID").toString(), row);
        QHash<QString, QString> queued;
        for (const QVariantMap &entry : await(DBHelper::rawQuery("SELECT * FROM sync_history"))) {
            const QString id = entry.value("dataID").toString();
            QVERIFY2(!queued.contains(id), qPrintable("two entries for " + id));
            QCOMPARE(entry.value("tableName").toString(), QString("units"));
            queued.insert(id, entry.value("action").toString());
        }
        QVERIFY(!queued.isEmpty());

        for (int n = 0; n < kKnownUnits; ++n) {
            const QString id = knownID(n);
            const QString action = queued.value(id);
            if (!rows.contains(id)) {
                QVERIFY2(action == "delete", qPrintable(id + " gone without its delete queued"));
                continue;
            }
            const QString unit = rows.value(id).value("unit").toString();
            if (action.isEmpty())
                QVERIFY2(unit == "known", qPrintable(id + " changed without a queue entry"));
            else
                QVERIFY2(action == "update" && unit == "changed",
                         qPrintable(id + ": " + unit + " with " + action + " queued"));
        }
        for (auto it = queued.cbegin(); it != queued.cend(); ++it) {
            if (!it.key().startsWith("new-"))
                continue;
            // A new unit's entry is its newest change: a deleted one's the
            // delete, any other its insert or the update that replaced it.
            if (it.value() == "delete") {
                QVERIFY2(!rows.contains(it.key()), qPrintable(it.key() + " deleted but stored"));
                continue;
            }
            QVERIFY2(it.value() == "insert" || it.value() == "update",
                     qPrintable(it.key() + ": " + it.value() + " queued"));
            QVERIFY2(rows.contains(it.key()), qPrintable(it.key() + " queued without its row"));
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (!it.key().startsWith("new-"))
                continue;
            QVERIFY2(queued.value(it.key()) == "insert" || queued.value(it.key()) == "update",
                     qPrintable(it.key() + " stored without its queue entry"));
            QCOMPARE(it.value().value("storeID").toString(), QString("s1"));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kWriterArg) == 0) {
        QCoreApplication app(argc, argv);
        vantro_test::prepareChildApplication("VANTRO_WRITER_APP");
        return runWriter();
    }
    if (argc > 2 && qstrcmp(argv[1], kRestorerArg) == 0) {
        QCoreApplication app(argc, argv);
        vantro_test::prepareChildApplication("VANTRO_WRITER_APP");
        return runRestorer(QString::fromLocal8Bit(argv[2]));
    }
    vantro_test::prepareEnvironment("TestCrashWrites");
    QApplication app(argc, argv);
    vantro_test::prepareApplication("TestCrashWrites");
    TestCrashWrites tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_crash_writes.moc"
