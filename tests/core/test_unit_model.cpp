#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "models/unit_model.h"

#include <algorithm>

using vantro_test::await;

namespace {

const QString kStore = QStringLiteral("store-1");
const QString kCreated = QStringLiteral("June 1, 2023 8:00 AM");
const QRegularExpression
    kTimestamp(QStringLiteral("^[A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} (AM|PM)$"));

QVariantMap unitRow(const QString &id, const QString &store, const QString &name)
{
    return {{"unitID", id},          {"storeID", store},   {"unit", name},
            {"employeeID", "emp-1"}, {"description", "d"}, {"status", "Active"},
            {"createdAt", kCreated}};
}

QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value("unitID").toString());
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<QVariantMap> localRows()
{
    return await(DBHelper::rawQuery("SELECT * FROM units ORDER BY unitID"));
}

} // namespace

class TestUnitModel : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    void goOffline() { qunsetenv("VANTRO_SERVICE_URL"); }
    void goOnline() { m_service->install(); }
    void setMode(const QString &mode)
    {
        if (mode == "offline")
            goOffline();
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
    }
    // A refusal whose message names an image: units queue it like any other.
    void refuseNamingAnImage(const QString &path)
    {
        m_service->records["refusals"].insert(path, {{"message", "image missing"}});
    }

private slots:
    void init() { m_service = vantro_test::startService(this, kStore); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void select_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("serviceRows");
        QTest::addColumn<bool>("localRows");
        QTest::addColumn<QStringList>("expected"); // {"absent"} for none
        QTest::newRow("online") << "online" << true << true << QStringList{"S1"};
        QTest::newRow("online, empty list stays a list")
            << "online" << false << true << QStringList{};
        QTest::newRow("offline") << "offline" << true << true << QStringList{"L1", "L2"};
        QTest::newRow("refused") << "refused" << true << true << QStringList{"L1", "L2"};
        QTest::newRow("offline, nothing local")
            << "offline" << true << false << QStringList{"absent"};
    }
    void select()
    {
        QFETCH(QString, mode);
        QFETCH(bool, serviceRows);
        QFETCH(bool, localRows);
        QFETCH(QStringList, expected);
        if (serviceRows) {
            m_service->records["units"].insert("S1", unitRow("S1", kStore, "kg"));
            m_service->records["units"].insert("S9", unitRow("S9", "store-2", "g"));
        }
        if (localRows) {
            await(DBHelper::batchInsert("units",
                                        {unitRow("L1", kStore, "kg"), unitRow("L2", kStore, "l"),
                                         unitRow("O1", "store-2", "g")}));
        }
        setMode(mode);
        const auto rows = await(UnitModel::selectDB(kStore));
        QCOMPARE(rows ? idsOf(*rows) : QStringList{"absent"}, expected);
    }

    void insert_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << false;
        QTest::newRow("offline") << "offline" << true;
        QTest::newRow("refused") << "refused" << true;
        QTest::newRow("refused naming an image") << "image" << true;
    }
    void insert()
    {
        QFETCH(QString, mode);
        QFETCH(bool, queued);
        if (mode == "image")
            refuseNamingAnImage("add_unit");
        setMode(mode);
        UnitSchema unit = UnitSchema::fromMap(unitRow("U1", kStore, "kg"));
        unit.description.reset(); // absent: left out of the form and the row
        QVERIFY(await(UnitModel::insertDB(unit)) > 0);

        const auto rows = localRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("unit"), QVariant("kg"));
        QCOMPARE(rows.first().value("createdAt"), QVariant(kCreated));
        QVERIFY(rows.first().value("description").isNull());
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"units/U1/insert"} : QStringList{});
        QCOMPARE(m_service->records["units"].contains("U1"), mode == "online");
        if (mode != "offline") {
            QCOMPARE(
                m_service->requestsTo("add_unit").first().form.keys(),
                (QStringList{"createdAt", "employeeID", "status", "storeID", "unit", "unitID"}));
        }
    }

    void update_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << true << 1 << false;
        QTest::newRow("offline") << "offline" << true << 1 << true;
        QTest::newRow("refused") << "refused" << true << 1 << true;
        QTest::newRow("refused naming an image") << "image" << true << 1 << true;
        QTest::newRow("only the service holds it") << "online" << false << 0 << false;
    }
    void update()
    {
        QFETCH(QString, mode);
        QFETCH(bool, local);
        QFETCH(int, changed);
        QFETCH(bool, queued);
        if (local)
            await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        m_service->records["units"].insert("U1", unitRow("U1", kStore, "kg"));
        if (mode == "image")
            refuseNamingAnImage("update_unit");
        setMode(mode);
        QCOMPARE(
            await(UnitModel::updateDB(kStore, "emp-2", "U1", "kilogram", "weight", "Inactive")),
            changed);
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"units/U1/update"} : QStringList{});
        if (local) {
            const QVariantMap row = localRows().first();
            QCOMPARE(row.value("unit"), QVariant("kilogram"));
            QCOMPARE(row.value("employeeID"), QVariant("emp-2"));
            QCOMPARE(row.value("status"), QVariant("Inactive"));
            // The table has no updatedAt: createdAt holds the time of the last save.
            QVERIFY(row.value("createdAt") != QVariant(kCreated));
            QVERIFY(kTimestamp.match(row.value("createdAt").toString()).hasMatch());
        } else {
            QVERIFY(localRows().isEmpty());
        }
        if (mode != "offline") {
            const auto sent = m_service->requestsTo("update_unit");
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().form.keys(),
                     (QStringList{"createdAt", "description", "employeeID", "status", "storeID",
                                  "unit", "unitID"}));
        }
    }

    void delete__data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << true << 1 << false;
        QTest::newRow("offline") << "offline" << true << 1 << true;
        QTest::newRow("refused") << "refused" << true << 1 << true;
        QTest::newRow("refused naming an image") << "image" << true << 1 << true;
        QTest::newRow("online, not stored here") << "online" << false << 0 << false;
        QTest::newRow("refused, not stored here") << "refused" << false << 0 << true;
    }
    void delete_()
    {
        QFETCH(QString, mode);
        QFETCH(bool, local);
        QFETCH(int, removed);
        QFETCH(bool, queued);
        if (local)
            await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        m_service->records["units"].insert("U1", unitRow("U1", kStore, "kg"));
        if (mode == "image")
            refuseNamingAnImage("delete_unit");
        setMode(mode);
        QCOMPARE(await(UnitModel::deleteDB(kStore, "U1")), removed);
        QVERIFY(localRows().isEmpty());
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"units/U1/delete"} : QStringList{});
        QCOMPARE(m_service->records["units"].contains("U1"), mode != "online");
    }

    void replaysOfQueuedWrites_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("insert") << "insert"
                                << "add_unit"
                                << QStringList{"createdAt", "description", "employeeID", "status",
                                               "storeID",   "unit",        "unitID"};
        QTest::newRow("update") << "update"
                                << "update_unit"
                                << QStringList{"createdAt", "description", "employeeID", "status",
                                               "storeID",   "unit",        "unitID"};
    }
    void replaysOfQueuedWrites()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        if (action == "update")
            m_service->records["units"].insert("U1", unitRow("U1", kStore, "old"));
        await(func_helper::setSync("units", "U1", action));
        await(func_helper::syncData(kStore));

        QVERIFY(vantro_test::queuedEntries().isEmpty());
        const auto sent = m_service->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        const QVariantMap &form = sent.first().form;
        QCOMPARE(form.keys(), fields);
        QCOMPARE(form.value("unit"), QVariant("kg"));
        // An insert sends the stored time; an update the time of the replay.
        QCOMPARE(form.value("createdAt") == QVariant(kCreated), action == "insert");
        QCOMPARE(m_service->records["units"]["U1"].value("unit"), QVariant("kg"));
    }

    void refusedReplayStaysQueued()
    {
        await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        await(func_helper::setSync("units", "U1", "insert"));
        m_service->setMode(ServiceDouble::Mode::Refuse);
        await(func_helper::syncData(kStore));
        QCOMPARE(m_service->requestsTo("add_unit").size(), 1);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"units/U1/insert"});
    }

    void replayedDeleteGoesForTheReplayedStore()
    {
        await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        m_service->records["units"].insert("U1", unitRow("U1", kStore, "kg"));
        goOffline();
        QCOMPARE(await(UnitModel::deleteDB(kStore, "U1")), 1);
        goOnline();
        await(func_helper::syncData(kStore));
        const auto sent = m_service->requestsTo("delete_unit");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form, (QVariantMap{{"storeID", kStore}, {"unitID", "U1"}}));
        QVERIFY(!m_service->records["units"].contains("U1"));
        QVERIFY(vantro_test::queuedEntries().isEmpty());
    }

    void replayWithoutRowOrWithUnknownAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("done");
        QTest::newRow("insert, row gone") << "insert" << false << true;
        QTest::newRow("update, row gone") << "update" << false << true;
        QTest::newRow("unknown action") << "merge" << true << false;
    }
    void replayWithoutRowOrWithUnknownAction()
    {
        QFETCH(QString, action);
        QFETCH(bool, row);
        QFETCH(bool, done);
        if (row)
            await(DBHelper::insert("units", unitRow("U1", kStore, "kg")));
        QCOMPARE(await(UnitModel::syncData(action, "U1")), done);
        QVERIFY(m_service->requests.isEmpty());
    }
};

VANTRO_TEST_MAIN(TestUnitModel)
#include "test_unit_model.moc"
