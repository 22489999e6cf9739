/*
 * Times the replay of queued product updates to the in-process service double, against posting the
 * captured bodies of that replay straight to the same double. Before each replay, queueWrites
 * refills sync_history and clears the double's log. Before each plain run, captureBodies records
 * the POSTs of one real replay, but only on its first call. postAll then sends those bodies in
 * order, with the token the double issued at registration.
 */
#include "bench_harness.h"
#include "bench_store.h"
#include "bench_util.h"
#include "service_double.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/login_model.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One POST as the double received it.
struct Captured
{
    QString path;
    QByteArray contentType;
    QByteArray body;
};

ServiceDouble *g_service = nullptr;
QList<Captured> g_captured;
QString g_token;

void queueWrites()
{
    using namespace bench;
    DbBatch batch;
    // The queue is emptied first, so it holds exactly one update per queued product ID.
    batch.delete_(QStringLiteral("sync_history"));
    for (const QString &id : queuedProductIDs()) {
        batch.insert(QStringLiteral("sync_history"),
                     {{QStringLiteral("tableName"), QStringLiteral("products")},
                      {QStringLiteral("dataID"), id},
                      {QStringLiteral("action"), QStringLiteral("update")},
                      {QStringLiteral("createdAt"), QStringLiteral("July 5, 2023 3:04 PM")}});
    }
    run(DBHelper::transaction(batch));
    // With the log cleared, the double's later requests come from one replay only.
    g_service->clearLog();
}

// The bodies the replay sent, to post them again the plain way. Learnt from
// one pass of Vantro's own replay before the baseline runs.
void captureBodies()
{
    if (!g_captured.isEmpty())
        return;
    using namespace bench;
    queueWrites();
    run(func_helper::syncData(kStoreID));
    // Rows still queued after the replay mean the double did not accept some writes.
    if (run(DBHelper::rawQuery(QStringLiteral("SELECT 1 FROM sync_history"))).size() != 0)
        qWarning("some queued writes were not accepted by the double");
    // Only POST requests are kept for the plain run.
    for (const auto &request : std::as_const(g_service->requests)) {
        if (request.method == QLatin1String("POST"))
            g_captured.append({request.rawPath,
                               request.header(QStringLiteral("content-type")).toUtf8(),
                               request.body});
    }
}

QCoro::Task<> postAll()
{
    for (const Captured &c : std::as_const(g_captured)) {
        QNetworkRequest request(QUrl(g_service->baseUrl() + c.path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, c.contentType);
        request.setRawHeader("Token", g_token.toUtf8());
        // Each reply is awaited before the next post, and it is deleted at the end of its
        // iteration.
        std::unique_ptr<QNetworkReply> reply(KHTTP::network().post(request, c.body));
        co_await reply.get();
        benchmark::DoNotOptimize(reply->readAll());
    }
}

} // namespace

// Replaying the queued product writes against the service double, against
// plain POSTs of the same bodies to the same double.
void registerReplayBenchmarks()
{
    using namespace bench;
    g_service = new ServiceDouble();
    g_service->install();
    g_token = g_service->issueToken(kStoreID);
    // The service already knows the products whose updates wait.
    for (const QString &id : queuedProductIDs())
        g_service->records[QStringLiteral("products")][id] = {
            {QStringLiteral("productID"), id}, {QStringLiteral("storeID"), kStoreID}};
    // The token is stored as the store's login before any replay.
    run(LoginModel::insertDB(QStringLiteral("store"), kStoreID, g_token));
    qunsetenv("VANTRO_SERVICE_URL");

    setTarget(QStringLiteral("queue/replay_writes"), {1.5, 0.0});
    addPair(
        QStringLiteral("queue/replay_writes"), [] { run(func_helper::syncData(kStoreID)); },
        [] { run(postAll()); },
        [] {
            // The double is installed again before each side runs.
            g_service->install();
            queueWrites();
        },
        [] {
            g_service->install();
            captureBodies();
        });
}
