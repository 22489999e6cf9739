#include "helper/khttp.h"

#include "helper/config.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/http_transport.h"
#include "helper/json_text.h"
#include "helper/session_token.h"
#include "helper/text_forms.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <memory>

// Debug lines are off unless QT_LOGGING_RULES asks for "vantro.http.debug=true".
Q_LOGGING_CATEGORY(lcHttp, "vantro.http", QtInfoMsg)

namespace {

int g_timeoutMs = 30'000;
int g_deadlineMs = 30'000;
int g_busyRepeatDelayMs = 1000;
int g_pendingRepeats = 0;

// Keeps the busy repeats' timers for the run.
QObject *repeatContext()
{
    static auto *context = new QObject();
    return context;
}

const QString kBusyText = QStringLiteral("503 Service Temporarily Unavailable");
const QString kNginxText = QStringLiteral("<center>nginx</center>");

// The service's base address, or an invalid URL when no usable one is set.
QUrl baseUrl()
{
    const QString setting = config::serviceUrl();
    if (setting.isEmpty())
        return {};
    QUrl url(setting, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http") && config::isLoopbackHost(url.host()))
        return url;
    qCWarning(lcHttp) << "service address refused: only https, or http on loopback";
    return {};
}

QString encodeSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QUrl requestUrl(const QString &encodedPath)
{
    QUrl base = baseUrl();
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QUrl url = QUrl::fromEncoded((base.toString(QUrl::RemovePath | QUrl::RemoveQuery |
                                                QUrl::RemoveFragment | QUrl::FullyEncoded) +
                                  path + encodedPath)
                                     .toUtf8(),
                                 QUrl::StrictMode);
    return url;
}

http_transport::Request makeRequest(const QString &encodedPath, const QString &token)
{
    http_transport::Request request;
    request.url = requestUrl(encodedPath);
    request.transferTimeoutMs = g_timeoutMs;
    request.deadlineMs = g_deadlineMs;
    request.maxBodyBytes = KHTTP::maxReplyBytes();
    // A null value would drop the header; nobody signed in sends it empty.
    QByteArray value = token.toUtf8();
    if (value.isNull())
        value = QByteArray("");
    request.headers = {{"Token", value}, {"Authorization", value}, {"Accept", "application/json"}};
    return request;
}

QString bodyText(const QString &contentType, const QByteArray &body)
{
    static const QRegularExpression charsetPattern(
        QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toUtf8().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

struct Reply
{
    bool received = false; // false: transport failure or time-out
    int httpStatus = 0;
    QString text;
};

QCoro::Task<Reply> send(http_transport::Request request)
{
    const http_transport::Functions *network = http_transport::functions();
    if (!network)
        co_return Reply{}; // no network library: as good as offline
    const http_transport::Reply answer = co_await network->send(std::move(request));
    Reply result;
    // An HTTP error status still carries a body the callers read; only a
    // missing answer (no connection, TLS failure, time-out, a body cut off
    // by the deadline) counts as none.
    result.received = answer.hasStatus && !answer.cutOff;
    result.httpStatus = answer.httpStatus;
    if (result.received)
        result.text = bodyText(answer.contentType, answer.body);
    else
        qCDebug(lcHttp) << "no answer:" << answer.errorString;
    co_return result;
}

// The reply's JSON object, or nothing when the body is not one.
std::optional<QVariantMap> decodeObject(const QString &text)
{
    QJsonParseError error{};
    // Served amounts keep every digit: a number a double would change
    // arrives as its text.
    const QJsonDocument document =
        QJsonDocument::fromJson(json_text::keepNumbersExact(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

QVariantMap envelope(const QVariantMap &reply, bool withImageName)
{
    QVariantMap result;
    result.insert(QStringLiteral("status"), reply.value(QStringLiteral("status")));
    result.insert(QStringLiteral("message"), reply.value(QStringLiteral("message")));
    const QVariant data = reply.value(QStringLiteral("data"));
    result.insert(QStringLiteral("data"),
                  data.isValid() && !data.isNull() ? data : QVariant(QVariantList{}));
    if (withImageName) {
        const QVariant imageName = reply.value(QStringLiteral("imageName"));
        result.insert(QStringLiteral("imageName"),
                      imageName.isValid() && !imageName.isNull() ? imageName : QVariant(QString()));
    }
    return result;
}

// Field values go out as text; anything else is a caller's mistake.
void requireText(const QVariantMap &fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            throw FormatError(QStringLiteral("field %1 is not text").arg(it.key()));
    }
}

QByteArray formBody(const QVariantMap &fields)
{
    QByteArrayList pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs.append(QUrl::toPercentEncoding(it.key()) + '=' +
                     QUrl::toPercentEncoding(it.value().toString()));
    return pairs.join('&');
}

// A name or file name inside the quotes of a part's Content-Disposition: a
// quote or a line break would end the value or the header, so they are
// percent-escaped as browsers send them.
QString quotedValue(QString text)
{
    return text.replace(QLatin1Char('"'), QLatin1String("%22"))
        .replace(QLatin1Char('\r'), QLatin1String("%0D"))
        .replace(QLatin1Char('\n'), QLatin1String("%0A"));
}

void logReply(const QString &path, int httpStatus, const QVariant &status)
{
    // Path, HTTP status and "status" only: bodies may hold personal data or tokens.
    qCDebug(lcHttp).noquote() << path << httpStatus << "status:" << textform::of(status);
}

} // namespace

QVariantMap KHTTP::offlineResult()
{
    return {{QStringLiteral("status"), false},
            {QStringLiteral("message"), QStringLiteral("Network does not exist")},
            {QStringLiteral("data"), QVariantList{}}};
}

QVariantMap KHTTP::multipartFailureResult()
{
    return {{QStringLiteral("status"), false},
            {QStringLiteral("message"), false},
            {QStringLiteral("data"), QVariantList{}}};
}

QNetworkAccessManager &KHTTP::network()
{
    const http_transport::Functions *network = http_transport::functions();
    if (!network)
        throw NetworkError(QStringLiteral("the network library could not be loaded"));
    return *network->manager();
}

namespace {
qint64 g_maxReplyBytes = KHTTP::kMaxReplyBytes;
}

qint64 KHTTP::maxReplyBytes()
{
    return g_maxReplyBytes;
}

void KHTTP::setMaxReplyBytes(qint64 bytes)
{
    g_maxReplyBytes = bytes;
}

int KHTTP::timeoutMs()
{
    return g_timeoutMs;
}
void KHTTP::setTimeoutMs(int ms)
{
    g_timeoutMs = ms;
}
int KHTTP::deadlineMs()
{
    return g_deadlineMs;
}
void KHTTP::setDeadlineMs(int ms)
{
    g_deadlineMs = ms;
}
void KHTTP::setBusyRepeatDelayMs(int ms)
{
    g_busyRepeatDelayMs = ms;
}
int KHTTP::pendingBusyRepeats()
{
    return g_pendingRepeats;
}

QString KHTTP::requestPath(const QString &path, const QVariantList &params)
{
    QString result = path;
    for (const QVariant &param : params)
        result += QLatin1Char('/') + encodeSegment(textform::of(param));
    return result;
}

QCoro::Task<bool> KHTTP::checkStatus()
{
    const QUrl base = baseUrl();
    if (!base.isValid())
        co_return false;
    const http_transport::Functions *network = http_transport::functions();
    if (!network)
        co_return false;
    co_return co_await network->hostResolves(base.host());
}

namespace {

// A read repeated after a busy answer; it is not repeated again.
QCoro::Task<> repeatBusyRead(QString path, QVariantList params)
{
    struct Pending
    {
        ~Pending() { --g_pendingRepeats; }
    } pending;
    co_await KHTTP::readData(path, params, false);
}

} // namespace

QCoro::Task<QVariantMap> KHTTP::getData(QString path, QVariantList params)
{
    co_return co_await readData(path, params, true);
}

QCoro::Task<QVariantMap> KHTTP::readData(QString path, QVariantList params, bool repeatWhenBusy)
{
    // "." and ".." cannot travel as one segment (the HTTP stack folds them
    // into the path), and an empty one would vanish: such a read is not sent
    // and the caller answers from the local database.
    for (const QVariant &param : params) {
        const QString text = textform::of(param);
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
            co_return offlineResult();
    }
    // No service configured: answer at once, without reading the session.
    if (!baseUrl().isValid())
        co_return offlineResult();
    const QString token = co_await session_token::read();
    const QString fullPath = QStringLiteral("api/") + requestPath(path, params);
    if (!(co_await checkStatus()))
        co_return offlineResult();

    const Reply reply = co_await send(makeRequest(fullPath, token));
    if (!reply.received)
        co_return offlineResult();
    if (reply.text.contains(kBusyText)) {
        // Ask once more in a second; nobody waits for that answer.
        if (repeatWhenBusy) {
            ++g_pendingRepeats;
            QTimer::singleShot(g_busyRepeatDelayMs, repeatContext(), [path, params]() {
                fireAndForget(repeatBusyRead(path, params), "repeated read");
            });
        }
        logReply(fullPath, reply.httpStatus, QStringLiteral("busy"));
        co_return offlineResult();
    }
    const auto decoded = decodeObject(reply.text);
    if (!decoded) {
        logReply(fullPath, reply.httpStatus, QStringLiteral("not JSON"));
        co_return offlineResult();
    }
    logReply(fullPath, reply.httpStatus, decoded->value(QStringLiteral("status")));
    co_return envelope(*decoded, false);
}

QCoro::Task<QVariantMap> KHTTP::post(QString path, QVariantMap body, QVariantMap args)
{
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        body.insert(it.key(), it.value());
    requireText(body);
    // No service configured: answer at once, without reading the session.
    if (!baseUrl().isValid())
        co_return offlineResult();
    const QString token = co_await session_token::read();
    if (!(co_await checkStatus()))
        co_return offlineResult();

    const QString fullPath = QStringLiteral("api/") + path;
    http_transport::Request request = makeRequest(fullPath, token);
    request.post = true;
    request.contentType = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
    request.body = formBody(body);
    const Reply reply = co_await send(std::move(request));
    if (!reply.received)
        co_return offlineResult();
    const auto decoded = decodeObject(reply.text);
    if (!decoded) {
        logReply(fullPath, reply.httpStatus, QStringLiteral("not JSON"));
        co_return offlineResult();
    }
    logReply(fullPath, reply.httpStatus, decoded->value(QStringLiteral("status")));
    co_return envelope(*decoded, true);
}

QCoro::Task<QVariantMap> KHTTP::postWithFiles(QString path, QVariantMap fields, QVariantMap args,
                                              QList<QPair<QString, QString>> files,
                                              QList<QPair<QString, QString>> webFiles,
                                              QString *refusal)
{
    Q_UNUSED(webFiles); // only a browser build sends pictures as text parts
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        fields.insert(it.key(), it.value());
    requireText(fields);
    // No service configured: answer at once, without reading the session.
    if (!baseUrl().isValid())
        co_return offlineResult();
    const QString token = co_await session_token::read();
    if (!(co_await checkStatus()))
        co_return offlineResult();

    const QString fullPath = QStringLiteral("api/") + path;
    http_transport::Request request = makeRequest(fullPath, token);
    request.post = true;
    request.multipart = true;
    request.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        request.parts.append({QStringLiteral("form-data; name=\"%1\"").arg(quotedValue(it.key())),
                              QString(), it.value().toString().toUtf8()});
    for (const auto &[name, filePath] : files) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("cannot read %1").arg(filePath));
        request.parts.append(
            {QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                 .arg(quotedValue(name), quotedValue(QFileInfo(filePath).fileName())),
             QStringLiteral("application/octet-stream"), file.readAll()});
    }
    const Reply reply = co_await send(std::move(request));
    if (!reply.received)
        co_return offlineResult();
    if (reply.text.contains(kNginxText)) {
        logReply(fullPath, reply.httpStatus, QStringLiteral("web server error page"));
        co_return multipartFailureResult();
    }
    const auto decoded = decodeObject(reply.text);
    const QVariant status = decoded ? decoded->value(QStringLiteral("status")) : QVariant();
    logReply(fullPath, reply.httpStatus, decoded ? status : QVariant(QStringLiteral("not JSON")));
    if (!decoded || status.typeId() != QMetaType::Bool)
        co_return offlineResult();
    if (!status.toBool()) {
        const QVariant message = decoded->value(QStringLiteral("message"));
        if (refusal && message.typeId() == QMetaType::QString)
            *refusal = message.toString();
        co_return multipartFailureResult();
    }
    co_return envelope(*decoded, true);
}
