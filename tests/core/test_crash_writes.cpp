#include "await.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "models/unit_model.h"
#include "schema/unit_schema.h"

#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using vantro_test::await;

// Writes run in a child process (this program started again with
// "--writer") that is killed at random moments; the database file is then
// opened again and every write must be whole with its queue entry, or absent.
// The service cannot be reached, so every write is queued.

namespace {

constexpr int kKnownUnits = 400; // units the service already has: no queue entry

const char *kWriterArg = "--writer";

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

} // namespace

class TestCrashWrites : public QObject
{
    Q_OBJECT

private slots:
    void everyWriteIsWholeWithItsQueueEntryOrAbsent()
    {
        for (int round = 0; round < 6; ++round) {
            vantro_test::resetData();
            QList<UnitSchema> known;
            for (int n = 0; n < kKnownUnits; ++n) {
                UnitSchema u;
                u.unitID = knownID(n);
                u.storeID = QStringLiteral("s1");
                u.unit = QStringLiteral("known");
                known.append(u);
            }
            await(UnitModel::restoreDB(known));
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
            // An insert the service never had stays an insert, updates included.
            QCOMPARE(it.value(), QString("insert"));
            QVERIFY2(rows.contains(it.key()), qPrintable(it.key() + " queued without its row"));
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (!it.key().startsWith("new-"))
                continue;
            QVERIFY2(queued.value(it.key()) == "insert",
                     qPrintable(it.key() + " stored without its queue entry"));
            QCOMPARE(it.value().value("storeID").toString(), QString("s1"));
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kWriterArg) == 0) {
        // The parent's data folder: same home, same application name.
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("VantroTest"));
        QCoreApplication::setApplicationName(qEnvironmentVariable("VANTRO_WRITER_APP"));
        QStandardPaths::setTestModeEnabled(true);
        return runWriter();
    }
    vantro_test::prepareEnvironment("TestCrashWrites");
    QApplication app(argc, argv);
    vantro_test::prepareApplication("TestCrashWrites");
    TestCrashWrites tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_crash_writes.moc"
