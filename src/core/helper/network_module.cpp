// Qt's network library, in a module of its own: the program loads it with
// its first HTTP exchange (helper/http_transport.h), not at every start.

#include "helper/http_transport.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

using http_transport::Reply;
using http_transport::Request;

// Lets a reply go with deleteLater(): whoever awaits it resumes inside its
// finished signal, and Qt goes on using the reply after that signal's handlers.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

QNetworkAccessManager *manager()
{
    static auto *network = new QNetworkAccessManager();
    return network;
}

QNetworkReply *start(const Request &r)
{
    QNetworkRequest request(r.url);
    if (r.transferTimeoutMs > 0)
        request.setTransferTimeout(r.transferTimeoutMs);
    for (const auto &[name, value] : r.headers)
        request.setRawHeader(name, value);
    if (!r.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, r.contentType);
    if (!r.post)
        return manager()->get(request);
    if (!r.multipart)
        return manager()->post(request, r.body);
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const http_transport::Part &p : r.parts) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, p.disposition);
        if (!p.contentType.isEmpty())
            part.setHeader(QNetworkRequest::ContentTypeHeader, p.contentType);
        part.setBody(p.body);
        multiPart->append(part);
    }
    QNetworkReply *reply = manager()->post(request, multiPart);
    multiPart->setParent(reply);
    return reply;
}

QCoro::Task<Reply> send(Request r)
{
    ReplyPtr reply(start(r));
    // The transfer time-out only measures silence: a service that sends a
    // byte now and then would hold the request for ever. The deadline bounds
    // the whole exchange.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    if (r.deadlineMs > 0)
        deadline.start(r.deadlineMs);
    // A body over the limit is never held: the exchange ends as soon as its
    // announced length or the bytes received so far pass it.
    bool tooLarge = false;
    if (r.maxBodyBytes > 0) {
        QNetworkReply *watched = reply.get();
        const qint64 limit = r.maxBodyBytes;
        const auto check = [watched, limit, &tooLarge](qint64 received, qint64 total) {
            if (tooLarge || (received <= limit && total <= limit))
                return;
            tooLarge = true;
            watched->abort();
        };
        QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [watched, check] {
            const QVariant length = watched->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                check(0, length.toLongLong());
        });
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched, check);
    }
    QNetworkReply *pending = reply.get();
    co_await pending;
    deadline.stop();

    Reply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    result.hasStatus = status.isValid();
    result.httpStatus = status.toInt();
    result.tooLarge = tooLarge;
    result.cutOff = tooLarge || error == QNetworkReply::OperationCanceledError ||
                    error == QNetworkReply::TimeoutError;
    const bool statusError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    result.answered =
        !tooLarge && (error == QNetworkReply::NoError || (statusError && result.hasStatus));
    result.errorString = reply->errorString();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (!result.cutOff)
        result.body = reply->readAll();
    co_return result;
}

// Answers QHostInfo's callback as a signal that a coroutine can await.
class HostLookup : public QObject
{
    Q_OBJECT
public:
    void lookup(const QString &host)
    {
        QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) { emit done(info); });
    }
signals:
    void done(const QHostInfo &info);
};

QCoro::Task<bool> hostResolves(QString host)
{
    if (!QHostAddress(host).isNull())
        co_return true;
    HostLookup lookup;
    lookup.lookup(host);
    const QHostInfo info = co_await qCoro(&lookup, &HostLookup::done);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        co_return false;
    co_return !info.addresses().first().isNull();
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const http_transport::Functions *
vantro_network_functions()
{
    static const http_transport::Functions functions{&send, &hostResolves, &isLoopback, &manager};
    return &functions;
}

#include "network_module.moc"
