#include "await.h"
#include "picture_files.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/category_model.h"
#include "models/login_model.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using vantro_test::await;

namespace {

const QString kStore = QStringLiteral("store-1");
const QRegularExpression
    kTimestamp(QStringLiteral("^[A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d{2} (AM|PM)$"));
const QRegularExpression kVersionOneId(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

QVariantMap category(const QString &id, const QString &store, const QString &name,
                     const QVariant &image = QVariant())
{
    return {{"categoryID", id}, {"storeID", store},    {"category", name},
            {"image", image},   {"employeeID", store}, {"createdAt", "June 1, 2023 8:00 AM"}};
}

QStringList idsOf(const QList<QVariantMap> &rows)
{
    QStringList ids;
    for (const QVariantMap &row : rows)
        ids.append(row.value("categoryID").toString());
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<QVariantMap> localRows()
{
    return await(DBHelper::rawQuery("SELECT * FROM categories ORDER BY categoryID"));
}

QVariantMap localRow(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM categories WHERE categoryID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QStringList fileParts(const ServiceDouble::Request &request)
{
    QStringList names;
    for (const auto &part : request.parts) {
        if (!part.fileName.isEmpty())
            names.append(part.name);
    }
    return names;
}

} // namespace

class TestCategoryModel : public QObject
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
    QString pickedFile(const QByteArray &bytes)
    {
        const QString path = QDir(vantro_test::homePath()).filePath("picked.jpg");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the picked file");
        return path;
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        vantro_test::removeSendingPictures();
    }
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
            m_service->records["categories"].insert("S1", category("S1", kStore, "Soft drinks"));
            m_service->records["categories"].insert("S9", category("S9", "store-2", "Other"));
        }
        if (localRows) {
            await(DBHelper::batchInsert("categories", {category("L1", kStore, "Drinks"),
                                                       category("L2", kStore, "Food"),
                                                       category("O1", "store-2", "Other")}));
        }
        setMode(mode);
        const auto rows = await(CategoryModel::selectDB(kStore));
        QCOMPARE(rows ? idsOf(*rows) : QStringList{"absent"}, expected);
    }

    void insert_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << false;
        QTest::newRow("offline") << "offline" << true;
        QTest::newRow("refused") << "refused" << true;
        // A refused upload carries no message text, so naming an image cannot spare it.
        QTest::newRow("refused naming an image") << "image" << true;
    }
    void insert()
    {
        QFETCH(QString, mode);
        QFETCH(bool, queued);
        if (mode == "image")
            m_service->records["refusals"].insert("add_category", {{"message", "image too large"}});
        setMode(mode);
        const QVariantMap result = await(CategoryModel::insertDB(
            kStore, "emp-1", "Drinks", QString("aW1n"), pickedFile("picked bytes")));
        QCOMPARE(result, (QVariantMap{{"status", true}, {"response", QString()}}));

        const auto rows = localRows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        const QString id = row.value("categoryID").toString();
        QVERIFY2(kVersionOneId.match(id).hasMatch(), qPrintable(id));
        QCOMPARE(row.value("category"), QVariant("Drinks"));
        QCOMPARE(row.value("storeID"), QVariant(kStore));
        QCOMPARE(row.value("employeeID"), QVariant("emp-1"));
        QCOMPARE(row.value("image"), QVariant("aW1n"));
        QVERIFY(kTimestamp.match(row.value("createdAt").toString()).hasMatch());
        QVERIFY(row.value("updatedAt").isNull());
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"categories/" + id + "/insert"} : QStringList{});
        QCOMPARE(m_service->records["categories"].contains(id), mode == "online");

        if (mode == "offline")
            return;
        const auto sent = m_service->requestsTo("add_category");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.keys(),
                 (QStringList{"category", "categoryID", "createdAt", "employeeID", "storeID"}));
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFile"});
        QCOMPARE(sent.first().part("imageFile")->data, QByteArray("picked bytes"));
    }

    void insertWithoutPicture()
    {
        await(CategoryModel::insertDB(kStore, "emp-1", "Drinks", std::nullopt, std::nullopt));
        QVERIFY(localRows().first().value("image").isNull());
        QVERIFY(fileParts(m_service->requestsTo("add_category").first()).isEmpty());
    }

    void update_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << false;
        QTest::newRow("offline") << "offline" << true;
        QTest::newRow("refused") << "refused" << true;
    }
    void update()
    {
        QFETCH(QString, mode);
        QFETCH(bool, queued);
        await(DBHelper::insert("categories", category("C1", kStore, "Drinks", "b2xk")));
        m_service->records["categories"].insert("C1", category("C1", kStore, "Drinks"));
        setMode(mode);
        const QVariantMap result = await(CategoryModel::updateDB(
            kStore, "emp-2", "C1", "Soft drinks", QString("bmV3"), pickedFile("new bytes")));
        QCOMPARE(result, (QVariantMap{{"status", true}, {"response", QString()}}));

        const QVariantMap row = localRow("C1");
        QCOMPARE(row.value("category"), QVariant("Soft drinks"));
        QCOMPARE(row.value("employeeID"), QVariant("emp-2"));
        QCOMPARE(row.value("image"), QVariant("bmV3"));
        QCOMPARE(row.value("createdAt"), QVariant("June 1, 2023 8:00 AM"));
        QVERIFY(kTimestamp.match(row.value("updatedAt").toString()).hasMatch());
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"categories/C1/update"} : QStringList{});

        if (mode == "offline")
            return;
        const auto sent = m_service->requestsTo("update_category");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.keys(),
                 (QStringList{"category", "categoryID", "employeeID", "storeID", "updatedAt"}));
        QCOMPARE(fileParts(sent.first()), QStringList{"imageFile"});
    }

    void updateOfACategoryOnlyTheServiceHolds()
    {
        m_service->records["categories"].insert("C9", category("C9", kStore, "Drinks"));
        const QVariantMap result = await(
            CategoryModel::updateDB(kStore, "emp-1", "C9", "New", std::nullopt, std::nullopt));
        QCOMPARE(result.value("status"), QVariant(true));
        QVERIFY(localRows().isEmpty());
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        QCOMPARE(m_service->records["categories"]["C9"].value("category"), QVariant("New"));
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
        // Deletes are plain form posts: every failure is queued.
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
            await(DBHelper::insert("categories", category("C1", kStore, "Drinks")));
        m_service->records["categories"].insert("C1", category("C1", kStore, "Drinks"));
        if (mode == "image")
            m_service->records["refusals"].insert("delete_category",
                                                  {{"message", "image still in use"}});
        setMode(mode);
        QCOMPARE(await(CategoryModel::deleteDB(kStore, "C1")), removed);
        QVERIFY(localRows().isEmpty());
        QCOMPARE(vantro_test::queuedEntries(),
                 queued ? QStringList{"categories/C1/delete"} : QStringList{});
        QCOMPARE(m_service->records["categories"].contains("C1"), mode != "online");
    }

    void replaySendsTheStoredRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("image");
        QTest::addColumn<QByteArray>("part"); // bytes of the "imageFile" part; empty: no part
        const QString jpeg = QString::fromLatin1(QByteArray("JPEG data").toBase64());
        QTest::newRow("insert, base64") << "insert" << QVariant(jpeg) << QByteArray("JPEG data");
        QTest::newRow("insert, url-safe base64")
            << "insert" << QVariant("-_-_")
            << QByteArray::fromBase64("-_-_", QByteArray::Base64UrlEncoding);
        QTest::newRow("insert, address")
            << "insert" << QVariant("https://images.vantro.test/c.jpg") << QByteArray();
        QTest::newRow("insert, not base64") << "insert" << QVariant("abc") << QByteArray();
        QTest::newRow("insert, no picture") << "insert" << QVariant() << QByteArray();
        QTest::newRow("update, base64 holding http")
            << "update" << QVariant("httpAAAA") << QByteArray::fromBase64("httpAAAA");
        QTest::newRow("update, empty") << "update" << QVariant("") << QByteArray();
    }
    void replaySendsTheStoredRow()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, image);
        QFETCH(QByteArray, part);
        QVariantMap row = category("C1", kStore, "Drinks", image);
        row.insert("updatedAt", "July 4, 2023 1:00 PM");
        await(DBHelper::insert("categories", row));
        if (action == "update")
            m_service->records["categories"].insert("C1", category("C1", kStore, "Old"));
        await(func_helper::setSync("categories", "C1", action));
        const auto inFlight = vantro_test::watchPicturesInFlight(*m_service);
        await(func_helper::syncData(kStore));

        QVERIFY(vantro_test::queuedEntries().isEmpty());
        const QString path = action == "insert" ? "add_category" : "update_category";
        const auto sent = m_service->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        const QVariantMap &form = sent.first().form;
        QCOMPARE(form.value("category"), QVariant("Drinks"));
        QCOMPARE(form.value("categoryID"), QVariant("C1"));
        QCOMPARE(form.value("storeID"), QVariant(kStore));
        QCOMPARE(form.value("image"), image.isNull() ? QVariant() : image);
        if (action == "insert") {
            QCOMPARE(form.value("createdAt"), QVariant("June 1, 2023 8:00 AM"));
            QVERIFY(!form.contains("updatedAt"));
        } else {
            QCOMPARE(form.value("updatedAt"), QVariant("July 4, 2023 1:00 PM"));
            QVERIFY(!form.contains("createdAt"));
        }
        QCOMPARE(fileParts(sent.first()),
                 part.isEmpty() ? QStringList{} : QStringList{"imageFile"});
        if (!part.isEmpty())
            QCOMPARE(sent.first().part("imageFile")->data, part);
        // Written to the program's own folder while it was sent, gone after.
        QCOMPARE(inFlight->inSendingFolder, fileParts(sent.first()));
        QVERIFY(inFlight->inDocuments.isEmpty());
        QVERIFY(vantro_test::picturesLeft().isEmpty());
    }

    void refusedReplayStaysQueuedAndLeavesNoFiles()
    {
        await(DBHelper::insert("categories", category("C1", kStore, "Drinks", "SlBFRw==")));
        await(func_helper::setSync("categories", "C1", "insert"));
        m_service->setMode(ServiceDouble::Mode::Refuse);
        await(func_helper::syncData(kStore));
        QCOMPARE(fileParts(m_service->requestsTo("add_category").first()),
                 QStringList{"imageFile"});
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"categories/C1/insert"});
        QVERIFY(vantro_test::picturesLeft().isEmpty());
    }

    void replayedDeleteGoesForTheReplayedStore()
    {
        await(DBHelper::insert("categories", category("C1", kStore, "Drinks")));
        m_service->records["categories"].insert("C1", category("C1", kStore, "Drinks"));
        goOffline();
        QCOMPARE(await(CategoryModel::deleteDB(kStore, "C1")), 1);
        goOnline();
        await(func_helper::syncData(kStore));
        const auto sent = m_service->requestsTo("delete_category");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form, (QVariantMap{{"storeID", kStore}, {"categoryID", "C1"}}));
        QVERIFY(!m_service->records["categories"].contains("C1"));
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
            await(DBHelper::insert("categories", category("C1", kStore, "Drinks")));
        QCOMPARE(await(CategoryModel::syncData(action, "C1")), done);
        QVERIFY(m_service->requests.isEmpty());
    }
};

VANTRO_TEST_MAIN(TestCategoryModel)
#include "test_category_model.moc"
