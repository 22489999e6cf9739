#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/sync_registry.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

using vantro_test::await;

namespace {

// A stand-in data-access class: answers each replay as told and logs it.
struct FakeReplays
{
    QHash<QString, QString> answers; // dataID -> "ok" (default), "refuse", "throw"
    QStringList calls;               // "action:dataID"
    QStringList stores;              // "dataID@the store its replay was for"
    int delayMs = 0;
    std::function<void(const QString &)> whileWaiting;
};
FakeReplays g_fake;

QCoro::Task<bool> fakeReplay(QString action, QString dataID)
{
    g_fake.calls.append(action + ":" + dataID);
    g_fake.stores.append(dataID + "@" + func_helper::syncStoreID());
    if (g_fake.delayMs > 0) {
        QTimer timer;
        timer.start(g_fake.delayMs);
        co_await timer;
    }
    if (g_fake.whileWaiting)
        g_fake.whileWaiting(dataID);
    const QString answer = g_fake.answers.value(dataID, "ok");
    if (answer == "throw")
        throw NetworkError("connection reset");
    co_return answer == "ok";
}

// Makes every removal of a queue entry fail, as a full disk would, or lets
// them work again.
void refuseQueueRemovals(bool refuse)
{
    DbBatch batch;
    if (refuse)
        batch.raw("CREATE TEMP TRIGGER refuse_removals BEFORE DELETE ON main.sync_history "
                  "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    else
        batch.raw("DROP TRIGGER temp.refuse_removals");
    await(DBHelper::transaction(batch));
}

// Entries as "table/dataID/action", or "table/dataID/action@store" for a
// change that names the store it was made in.
// "table/dataID/action[>behind][@store]": ">behind" queues it behind the
// change of that record (as a stock move's products are).
void queueAll(const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString change = entry.section('@', 0, 0);
        const QStringList p = change.section('>', 0, 0).split('/');
        const QString behind = change.section('>', 1);
        if (behind.isEmpty()) {
            QVERIFY(await(func_helper::setSync(p[0], p[1], p[2], entry.section('@', 1))));
            continue;
        }
        DbBatch batch;
        func_helper::setSyncIfQueued(batch, p[0], p[1], p[2], entry.section('@', 1), behind);
        await(DBHelper::transaction(batch));
    }
}

// The queue as "table/dataID/action@store", oldest first.
QStringList queuedWithStores()
{
    QStringList entries;
    for (const QVariantMap &row : await(DBHelper::rawQuery(
             "SELECT tableName, dataID, action, storeID FROM sync_history ORDER BY syncID")))
        entries.append(row.value("tableName").toString() + "/" + row.value("dataID").toString() +
                       "/" + row.value("action").toString() + "@" +
                       row.value("storeID").toString());
    return entries;
}

} // namespace

class TestSyncQueue : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

private slots:
    void initTestCase()
    {
        sync_registry::add({"units", "customers", "products", "purchases", "invoices"}, fakeReplay);
    }
    void init()
    {
        g_fake = FakeReplays{};
        m_service = vantro_test::startService(this);
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void queuingMergesOneEntryPerRecord_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("remains");
        QTest::newRow("insert") << QStringList{"units/a/insert"} << QStringList{"units/a/insert"};
        // The newest change stands: its replay sends what the device holds.
        QTest::newRow("insert, update: the update")
            << QStringList{"units/a/insert", "units/a/update"} << QStringList{"units/a/update"};
        QTest::newRow("insert, delete: the delete")
            << QStringList{"units/a/insert", "units/a/delete"} << QStringList{"units/a/delete"};
        QTest::newRow("insert, update, delete")
            << QStringList{"units/a/insert", "units/a/update", "units/a/delete"}
            << QStringList{"units/a/delete"};
        QTest::newRow("update, delete")
            << QStringList{"units/a/update", "units/a/delete"} << QStringList{"units/a/delete"};
        QTest::newRow("update, update")
            << QStringList{"units/a/update", "units/a/update"} << QStringList{"units/a/update"};
        QTest::newRow("delete, insert")
            << QStringList{"units/a/delete", "units/a/insert"} << QStringList{"units/a/insert"};
        // An update of a record the device no longer holds never replaces
        // its delete: that replay would find no row, and the delete would
        // never go. Refused (queued), or taken while the delete is queued.
        QTest::newRow("delete, update: the delete")
            << QStringList{"units/a/delete", "units/a/update"} << QStringList{"units/a/delete"};
        QTest::newRow("delete, update taken meanwhile: the delete")
            << QStringList{"units/a/delete", "units/a/update>a"} << QStringList{"units/a/delete"};
        QTest::newRow("product delete, update: the delete")
            << QStringList{"products/a/delete", "products/a/update"}
            << QStringList{"products/a/delete"};
        QTest::newRow("employee delete, profile save: the delete")
            << QStringList{"employees/e/delete", "employee_profiles/e/update"}
            << QStringList{"employees/e/delete"};
        QTest::newRow("other records untouched")
            << QStringList{"units/a/insert", "units/b/update", "units/a/update"}
            << QStringList{"units/b/update", "units/a/update"};
        QTest::newRow("identifiers are unique across tables")
            << QStringList{"units/x/update", "products/x/update"}
            << QStringList{"products/x/update"};
    }
    void queuingMergesOneEntryPerRecord()
    {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, remains);
        queueAll(queued);
        QCOMPARE(vantro_test::queuedEntries(), remains);
        if (!remains.isEmpty()) {
            const auto row =
                await(DBHelper::rawQuery("SELECT createdAt FROM sync_history")).first();
            QVERIFY(row.value("createdAt")
                        .toString()
                        .contains(QRegularExpression(
                            "^[A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} (AM|PM)$")));
        }
    }

    // Each entry keeps the store its change was made in, through the merges:
    // the store it names, else that of the record's row as the write's batch
    // leaves it, else that of the entry it merges with.
    void entriesKeepTheirStore_data()
    {
        QTest::addColumn<QStringList>("rows"); // "table:key column:id:store", written first
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("remains");
        QTest::newRow("the store named")
            << QStringList{} << QStringList{"units/a/delete@A"} << QStringList{"units/a/delete@A"};
        QTest::newRow("the record's row, written in the same batch")
            << QStringList{"units:unitID:a:A"} << QStringList{"units/a/insert"}
            << QStringList{"units/a/insert@A"};
        QTest::newRow("a profile save: its employee's row")
            << QStringList{"employees:employeeID:e:A"} << QStringList{"employee_profiles/e/update"}
            << QStringList{"employee_profiles/e/update@A"};
        QTest::newRow("a store's own entry")
            << QStringList{} << QStringList{"stores/S/update"} << QStringList{"stores/S/update@S"};
        QTest::newRow("insert, update without a row: the update, of the insert's store")
            << QStringList{} << QStringList{"units/a/insert@A", "units/a/update"}
            << QStringList{"units/a/update@A"};
        QTest::newRow("update, delete")
            << QStringList{"units:unitID:a:A"} << QStringList{"units/a/update", "units/a/delete@A"}
            << QStringList{"units/a/delete@A"};
        QTest::newRow("insert, delete: the delete")
            << QStringList{} << QStringList{"units/a/insert@A", "units/a/delete"}
            << QStringList{"units/a/delete@A"};
        // The user's delete stands, even beside a row the update finds.
        QTest::newRow("delete, update with the row held: the delete")
            << QStringList{"units:unitID:a:A"} << QStringList{"units/a/delete@A", "units/a/update"}
            << QStringList{"units/a/delete@A"};
        QTest::newRow("records of two stores")
            << QStringList{"units:unitID:a:A", "units:unitID:b:B"}
            << QStringList{"units/a/update", "units/b/update", "units/a/update"}
            << QStringList{"units/b/update@B", "units/a/update@A"};
        QTest::newRow("without store or row: none")
            << QStringList{} << QStringList{"units/a/update"} << QStringList{"units/a/update@"};
    }
    void entriesKeepTheirStore()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, remains);
        for (const QString &entry : queued) {
            DbBatch batch;
            for (const QString &row : std::as_const(rows)) {
                const QStringList r = row.split(':');
                batch.raw(
                    QString("INSERT OR IGNORE INTO %1 (%2, storeID) VALUES (?, ?)").arg(r[0], r[1]),
                    {r[2], r[3]});
            }
            const QStringList p = entry.section('@', 0, 0).split('/');
            func_helper::setSync(batch, p[0], p[1], p[2], entry.section('@', 1));
            await(DBHelper::transaction(batch));
        }
        QCOMPARE(queuedWithStores(), remains);
    }

    // A pass replays its own store's changes and those that name none (kept
    // from before entries knew their store); the others wait for their
    // store's pass. A change is replayed for the store it was made in.
    void aPassReplaysOnlyItsOwnStore()
    {
        queueAll(
            {"units/a/update@A", "products/b/delete@B", "customers/c/update", "units/d/insert@A"});
        g_fake.answers.insert("d", "refuse");
        await(func_helper::syncData("B"));
        QCOMPARE(g_fake.stores, QStringList({"b@B", "c@B"}));
        QCOMPARE(queuedWithStores(), QStringList({"units/a/update@A", "units/d/insert@A"}));

        await(func_helper::syncData("A"));
        await(func_helper::syncData("B"));
        QCOMPARE(g_fake.stores, QStringList({"b@B", "c@B", "a@A", "d@A"}));
        QCOMPARE(queuedWithStores(), QStringList{"units/d/insert@A"});
    }

    // Once the session of a pass ends (sign-out, then maybe another store's
    // sign-in), the pass sends nothing more: the change it was sending counts
    // as not sent (its request may have gone with the next session's
    // token), the rest of its store's changes wait, and the other store's
    // pass runs next.
    void aPassStopsWhenItsSessionMovesOn_data()
    {
        QTest::addColumn<QString>("next"); // the store signed in next, if any
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("signed out") << QString() << QStringList{"a@A"};
        QTest::newRow("another store signs in") << "B" << QStringList{"a@A", "c@B"};
    }
    void aPassStopsWhenItsSessionMovesOn()
    {
        QFETCH(QString, next);
        QFETCH(QStringList, stores);
        queueAll({"units/a/update@A", "units/b/update@A", "units/c/update@B"});
        g_fake.whileWaiting = [next](const QString &dataID) {
            if (dataID != "a")
                return;
            func_helper::syncSessionEnded();
            if (!next.isEmpty()) {
                func_helper::syncSessionStarted();
                await(func_helper::syncData(next));
            }
        };
        await(func_helper::syncData("A"));
        QCOMPARE(g_fake.stores, stores);
        QVERIFY(queuedWithStores().contains("units/a/update@A"));
        QVERIFY(queuedWithStores().contains("units/b/update@A"));
    }

    void replayPass_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("answers"); // dataID=answer
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("remains");
        QTest::newRow("all accepted")
            << QStringList{"units/a/insert", "customers/b/update", "products/c/delete"}
            << QStringList{} << QStringList{"insert:a", "update:b", "delete:c"} << QStringList{};
        QTest::newRow("refused row in the middle stays, the pass goes on")
            << QStringList{"units/a/insert", "customers/b/update", "products/c/delete"}
            << QStringList{"b=refuse"} << QStringList{"insert:a", "update:b", "delete:c"}
            << QStringList{"customers/b/update"};
        QTest::newRow("failing row stays, the pass goes on")
            << QStringList{"units/a/insert", "customers/b/update", "products/c/delete"}
            << QStringList{"a=throw"} << QStringList{"insert:a", "update:b", "delete:c"}
            << QStringList{"units/a/insert"};
        QTest::newRow("kinds nobody replays wait")
            << QStringList{"login/i/insert", "units/a/insert"} << QStringList{}
            << QStringList{"insert:a"} << QStringList{"login/i/insert"};
    }
    void replayPass()
    {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, remains);
        queueAll(queued);
        for (const QString &a : answers)
            g_fake.answers.insert(a.section('=', 0, 0), a.section('=', 1));
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls, calls);
        QCOMPARE(vantro_test::queuedEntries(), remains);
    }

    void manyEntriesAreNeverPurged()
    {
        QStringList entries;
        for (int i = 0; i < 25; ++i)
            entries.append(QString("units/u%1/insert").arg(i));
        queueAll(entries);
        g_fake.answers.insert("u7", "refuse");
        g_fake.answers.insert("u20", "throw");
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls.size(), 25);
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"units/u7/insert", "units/u20/insert"}));
    }

    void nothingIsReadWithoutStoreOrService()
    {
        queueAll({"units/a/insert"});
        await(func_helper::syncData(QString()));
        delete m_service;
        m_service = nullptr;
        await(func_helper::syncData("store-1"));
        QVERIFY(g_fake.calls.isEmpty());
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"units/a/insert"});
    }

    void changeQueuedDuringItsReplay_data()
    {
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("remains");
        QTest::newRow("insert sent, edited meanwhile") << "insert"
                                                       << "update"
                                                       << "ok" << QStringList{"units/a/update"};
        QTest::newRow("insert refused, edited meanwhile")
            << "insert"
            << "update"
            << "refuse" << QStringList{"units/a/update"};
        QTest::newRow("insert sent, deleted meanwhile") << "insert"
                                                        << "delete"
                                                        << "ok" << QStringList{"units/a/delete"};
        QTest::newRow("insert refused, deleted meanwhile")
            << "insert"
            << "delete"
            << "refuse" << QStringList{"units/a/delete"};
        QTest::newRow("update sent, edited again") << "update"
                                                   << "update"
                                                   << "ok" << QStringList{"units/a/update"};
        QTest::newRow("update failed, deleted meanwhile")
            << "update"
            << "delete"
            << "throw" << QStringList{"units/a/delete"};
    }
    void changeQueuedDuringItsReplay()
    {
        QFETCH(QString, queued);
        QFETCH(QString, meanwhile);
        QFETCH(QString, answer);
        QFETCH(QStringList, remains);
        queueAll({"units/a/" + queued});
        g_fake.answers.insert("a", answer);
        g_fake.delayMs = 30;
        g_fake.whileWaiting = [meanwhile](const QString &dataID) {
            // The user changes the record while the service is still answering.
            await(func_helper::setSync("units", dataID, meanwhile));
        };
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls, QStringList{queued + ":a"});
        QCOMPARE(vantro_test::queuedEntries(), remains);
    }

    // The service took the replay but its entry could not be removed: no
    // later pass sends it again; the next one records the arrival, and a
    // change queued meanwhile is sent as what the service now needs.
    void aDeliveryIsSentOnceWhenItsEntryStays_data()
    {
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QString>("meanwhile"); // queued after the failed removal
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("remains");
        QTest::newRow("alone") << "update" << QString() << QStringList{"update:a"} << QStringList{};
        QTest::newRow("insert, then edited")
            << "insert"
            << "update" << QStringList{"insert:a", "update:a"} << QStringList{};
        QTest::newRow("insert, then deleted")
            << "insert"
            << "delete" << QStringList{"insert:a", "delete:a"} << QStringList{};
        QTest::newRow("update, then edited")
            << "update"
            << "update" << QStringList{"update:a", "update:a"} << QStringList{};
    }
    void aDeliveryIsSentOnceWhenItsEntryStays()
    {
        QFETCH(QString, queued);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, remains);
        queueAll({"units/a/" + queued});
        refuseQueueRemovals(true);
        await(func_helper::syncData("store-1"));
        refuseQueueRemovals(false);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"units/a/" + queued});
        if (!meanwhile.isEmpty())
            queueAll({"units/a/" + meanwhile});
        await(func_helper::syncData("store-1"));
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls, calls);
        QCOMPARE(vantro_test::queuedEntries(), remains);
    }

    // The service moves its own stock when it takes a purchase, its deletion
    // or a sale's deletion: a product's stock queued behind such a move goes
    // only once the move has arrived, or the service would count it twice,
    // wherever the move stands in the queue by then. Nothing else waits.
    void aProductWaitsForTheStockMoveItIsQueuedBehind_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("left");
        const QStringList purchase{"purchases/g/insert", "products/p/update>g"};
        QTest::newRow("purchase refused") << purchase << "g" << QStringList{"insert:g"}
                                          << QStringList{purchase[0], "products/p/update"};
        QTest::newRow("purchase taken")
            << purchase << QString() << QStringList{"insert:g", "update:p"} << QStringList{};
        QTest::newRow("purchase deletion refused")
            << QStringList{"purchases/g/delete", "products/p/update>g"} << "g"
            << QStringList{"delete:g"} << QStringList{"purchases/g/delete", "products/p/update"};
        QTest::newRow("sale deletion refused")
            << QStringList{"invoices/i/delete", "products/p/update>i"} << "i"
            << QStringList{"delete:i"} << QStringList{"invoices/i/delete", "products/p/update"};
        QTest::newRow("a payment moves no stock")
            << QStringList{"invoices/i/update", "products/p/update"} << "i"
            << QStringList{"update:i", "update:p"} << QStringList{"invoices/i/update"};
        QTest::newRow("a product queued before the move goes")
            << QStringList{"products/p/update", "purchases/g/insert", "customers/c/update"} << "g"
            << QStringList{"update:p", "insert:g", "update:c"} << QStringList{"purchases/g/insert"};
        QTest::newRow("another product goes")
            << purchase + QStringList{"products/q/update"} << "g"
            << QStringList{"insert:g", "update:q"} << QStringList{purchase[0], "products/p/update"};
        QTest::newRow("the move queued again behind its product")
            << purchase + QStringList{"purchases/g/update"} << "g" << QStringList{"update:g"}
            << QStringList{"products/p/update", "purchases/g/update"};
        QTest::newRow("the move queued again behind its product, then taken")
            << purchase + QStringList{"purchases/g/update"} << QString()
            << QStringList{"update:g", "update:p"} << QStringList{};
        QTest::newRow("the waiting product edited")
            << purchase + QStringList{"products/p/update"} << "g" << QStringList{"insert:g"}
            << QStringList{purchase[0], "products/p/update"};
        // A delete carries no stock: it goes, and stock queued later never
        // replaces it.
        QTest::newRow("the waiting product deleted")
            << purchase + QStringList{"products/p/delete"} << "g"
            << QStringList{"insert:g", "delete:p"} << QStringList{purchase[0]};
        QTest::newRow("a product deleted, then queued behind a move")
            << QStringList{"products/p/delete", "invoices/i/delete", "products/p/update>i"} << "i"
            << QStringList{"delete:p", "delete:i"} << QStringList{"invoices/i/delete"};
        // A product whose add is queued goes as the add; its stock waits as
        // an update.
        QTest::newRow("a product added, then queued behind a move")
            << QStringList{"products/p/insert"} + purchase << "g"
            << QStringList{"insert:g", "insert:p"} << QStringList{purchase[0], "products/p/update"};
        QTest::newRow("a product added, then queued behind a move and edited")
            << QStringList{"products/p/insert"} + purchase + QStringList{"products/p/update"} << "g"
            << QStringList{"insert:g", "insert:p"} << QStringList{purchase[0], "products/p/update"};
    }
    void aProductWaitsForTheStockMoveItIsQueuedBehind()
    {
        QFETCH(QStringList, queued);
        QFETCH(QString, refused);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, left);
        queueAll(queued);
        if (!refused.isEmpty())
            g_fake.answers.insert(refused, "refuse");
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls, calls);
        // What was not taken, or not sent, waits for the next pass.
        QCOMPARE(vantro_test::queuedEntries(), left);
    }

    // A move that arrived holds its product no longer, though a later change
    // of the same record (a purchase's edit) is queued and refused.
    void aMoveThatArrivedHoldsNothingAgain()
    {
        queueAll({"purchases/g/insert", "products/p/update>g"});
        g_fake.answers.insert("p", "refuse");
        await(func_helper::syncData("store-1"));
        g_fake.answers.insert("p", "ok");
        g_fake.answers.insert("g", "refuse");
        queueAll({"purchases/g/update"});
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls, QStringList({"insert:g", "update:p", "update:p", "update:g"}));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"purchases/g/update"});
    }

    // A sale deleted while its add is on its way (or arrived unrecorded):
    // the add's arrival does not free the stock queued behind the deletion,
    // which moves the service's stock when it arrives.
    void aNewerMoveOfTheRecordKeepsTheWait_data()
    {
        QTest::addColumn<bool>("inFlight");      // else: arrived, its arrival not recorded
        QTest::addColumn<bool>("waitingBefore"); // the product already waited for the add
        QTest::newRow("deleted while its add is on its way") << true << false;
        QTest::newRow("deleted before its arrival was recorded") << false << false;
        QTest::newRow("deleted while its add is on its way, its stock waiting") << true << true;
    }
    void aNewerMoveOfTheRecordKeepsTheWait()
    {
        QFETCH(bool, inFlight);
        QFETCH(bool, waitingBefore);
        queueAll({"invoices/i/insert"});
        if (waitingBefore)
            queueAll({"products/p/update>i"});
        const QStringList deletion{"invoices/i/delete", "products/p/update>i"};
        bool deleted = false;
        if (inFlight) {
            g_fake.delayMs = 30;
            g_fake.whileWaiting = [&deleted, deletion](const QString &dataID) {
                if (dataID != "i")
                    return;
                if (deleted) {
                    g_fake.answers.insert("i", "refuse"); // the deletion is refused
                    return;
                }
                deleted = true;
                queueAll(deletion);
            };
        } else {
            refuseQueueRemovals(true);
        }
        await(func_helper::syncData("store-1"));
        if (!inFlight) {
            refuseQueueRemovals(false);
            queueAll(deletion);
        }
        g_fake.whileWaiting = nullptr;
        g_fake.answers.insert("i", "refuse");
        await(func_helper::syncData("store-1"));
        // Stock queued again during the pass sends one more pass, which
        // tries the deletion and holds the stock behind it.
        QCOMPARE(g_fake.calls, waitingBefore ? QStringList({"insert:i", "delete:i", "delete:i"})
                                             : QStringList({"insert:i", "delete:i"}));
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"invoices/i/delete", "products/p/update"}));
    }

    // A sale deleted while another change is on its way, after its add
    // arrived in the same pass: the product's stock, read as waiting for the
    // add, now waits for the deletion, which the service refuses.
    void stockQueuedAgainDuringThePassWaitsForItsNewMove()
    {
        queueAll({"invoices/i/insert", "units/x/update", "products/p/update>i"});
        bool deleted = false;
        g_fake.delayMs = 30;
        g_fake.whileWaiting = [&deleted](const QString &dataID) {
            if (dataID == "x" && !deleted) {
                deleted = true;
                queueAll({"invoices/i/delete", "products/p/update>i"});
                g_fake.answers.insert("i", "refuse"); // the deletion is refused
            }
        };
        await(func_helper::syncData("store-1"));
        g_fake.whileWaiting = nullptr;
        QCOMPARE(g_fake.calls, QStringList({"insert:i", "update:x", "delete:i"}));
        QCOMPARE(vantro_test::queuedEntries(),
                 QStringList({"invoices/i/delete", "products/p/update"}));
    }

    void passesRequestedDuringAPassMakeOneMore()
    {
        queueAll({"units/a/update"});
        g_fake.answers.insert("a", "refuse");
        g_fake.delayMs = 50;
        auto first = func_helper::syncData("store-1");
        auto second = func_helper::syncData("store-1");
        auto third = func_helper::syncData("store-1");
        await(std::move(second));
        await(std::move(third));
        await(std::move(first));
        QCOMPARE(g_fake.calls, QStringList({"update:a", "update:a"}));
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"units/a/update"});
        // Once idle, a new request runs a pass of its own.
        await(func_helper::syncData("store-1"));
        QCOMPARE(g_fake.calls.size(), 3);
    }
};

VANTRO_TEST_MAIN(TestSyncQueue)
#include "test_sync_queue.moc"
