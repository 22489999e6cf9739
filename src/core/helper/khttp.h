#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QNetworkAccessManager;

// The client of Vantro's web service. Every call completes with the envelope
// {"status", "message", "data"[, "imageName"]}. An unreachable service, a
// transport failure, a time-out or a reply that is not a JSON object all give
// the offline result, so callers write locally and queue the change.
class KHTTP
{
public:
    KHTTP() = delete;

    // Largest reply body of the service: a longer one ends the request as
    // failed without being held, and the caller takes its offline path.
    static constexpr qint64 kMaxReplyBytes = qint64(64) << 20;
    // Tests lower it to send a longer body quickly.
    static qint64 maxReplyBytes();
    static void setMaxReplyBytes(qint64 bytes);

    static QCoro::Task<QVariantMap> getData(QString path, QVariantList params = {});
    static QCoro::Task<QVariantMap> post(QString path, QVariantMap body, QVariantMap args = {});
    // A refusal answers the multipart failure result, without the service's
    // own words; `refusal`, when given, receives them (a replay tells "already
    // exists" and "not found" from other refusals by them).
    static QCoro::Task<QVariantMap> postWithFiles(QString path, QVariantMap fields,
                                                  QVariantMap args,
                                                  QList<QPair<QString, QString>> files,
                                                  QList<QPair<QString, QString>> webFiles = {},
                                                  QString *refusal = nullptr);
    static QCoro::Task<bool> checkStatus();

    // The two fixed results.
    static QVariantMap offlineResult();
    static QVariantMap multipartFailureResult();
    static bool isSuccess(const QVariantMap &result)
    {
        const QVariant status = result.value(QStringLiteral("status"));
        return status.typeId() == QMetaType::Bool && status.toBool();
    }

    // "api/" + path, each parameter one percent-encoded segment.
    static QString requestPath(const QString &path, const QVariantList &params);
    // The one network manager of the run (it comes with the network module,
    // helper/http_transport.h); throws NetworkError when that cannot be loaded.
    static QNetworkAccessManager &network();
    // Transfer time-out of every request, in milliseconds (tests shorten it).
    static int timeoutMs();
    static void setTimeoutMs(int ms);
    // Longest time a whole request may take, answer included, in milliseconds
    // (30 s; tests shorten it).
    static int deadlineMs();
    static void setDeadlineMs(int ms);

    // A read answered "503 Service Temporarily Unavailable" is asked once
    // more after this delay (1 s); the repeat is not repeated.
    static void setBusyRepeatDelayMs(int ms);
    // Repeats scheduled or running and not yet ended.
    static int pendingBusyRepeats();

    // getData; `repeatWhenBusy` false for the repeat itself.
    static QCoro::Task<QVariantMap> readData(QString path, QVariantList params,
                                             bool repeatWhenBusy);
};
