/*
 * Runs an HTTP server on the loopback address that tests point the application at. Each request is
 * parsed into a Request: method, path without a leading "api" segment, lower-case headers, and
 * form or multipart fields. The request is logged, then dispatched. A per-request fault from
 * faultFor comes first, then the global mode when its path covers the request, then the route with
 * the longest matching segment prefix, after a token check. Held requests wait in m_held until
 * releaseHeld() or failHeld() answers them. Sockets left open on purpose are kept in m_hanging so
 * the destructor can abort those still alive.
 */
#include "service_double.h"

#include <QTimer>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace {

// '+' becomes a space before percent-decoding, so "a+b%21" gives "a b!". An encoded "%2B" still
// decodes to a literal '+'.
QString decodeFormComponent(QByteArray text)
{
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QVariantMap parseForm(const QByteArray &body)
{
    QVariantMap form;
    // A pair without '=' gets an empty value. A repeated key keeps the last value.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QString key = decodeFormComponent(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decodeFormComponent(pair.mid(eq + 1));
        form.insert(key, value);
    }
    return form;
}

// Walks from one delimiter to the next. A "--" right after a delimiter ends the body, and a part
// whose header end or next delimiter is missing stops the walk. Each part is assumed to start with
// CRLF after its delimiter.
QList<ServiceDouble::Part> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<ServiceDouble::Part> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf(delimiter, pos);
        if (headerEnd < 0 || next < 0)
            break;
        ServiceDouble::Part part;
        const QByteArray headers = body.mid(pos, headerEnd - pos);
        for (const QByteArray &line : headers.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const QByteArray lower = trimmed.toLower();
            if (lower.startsWith("content-disposition:")) {
                // The \b keeps nameRe from matching the "name=" inside "filename=".
                static const QRegularExpression nameRe(QStringLiteral("\\bname=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(trimmed);
                part.name = nameRe.match(text).captured(1);
                part.fileName = fileRe.match(text).captured(1);
            } else if (lower.startsWith("content-type:")) {
                // 13 is the length of "content-type:".
                part.contentType = QString::fromUtf8(trimmed.mid(13).trimmed());
            }
        }
        // The data starts past the blank line (+4) and stops before the CRLF that precedes the
        // next delimiter (-2).
        part.data = body.mid(headerEnd + 4, next - (headerEnd + 4) - 2); // minus CRLF
        parts.append(part);
        pos = next;
    }
    return parts;
}

void writeJson(QHttpServerResponder &responder, const QVariantMap &answer, int status = 200)
{
    responder.write(
        QJsonDocument(QJsonObject::fromVariantMap(answer)).toJson(QJsonDocument::Compact),
        "application/json", static_cast<QHttpServerResponder::StatusCode>(status));
}

void writeBusyPage(QHttpServerResponder &responder)
{
    responder.write("<html><head><title>503 Service Temporarily Unavailable</title></head>"
                    "<body><center><h1>503 Service Temporarily Unavailable</h1></center>"
                    "</body></html>",
                    "text/html", QHttpServerResponder::StatusCode::ServiceUnavailable);
}

} // namespace

// The socket pointer turns null once the server deletes the socket, which marks a client that
// stopped waiting.
struct ServiceDouble::Held
{
    Request request;
    QPointer<QTcpSocket> socket;
    QHttpServerResponder responder;
    std::optional<QPair<int, QVariantMap>> answer; // taken already, with this answer
};

const ServiceDouble::Part *ServiceDouble::Request::part(const QString &name) const
{
    for (const Part &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

ServiceDouble::ServiceDouble(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free port, and m_port records the one chosen.
    m_port = listen(QHostAddress::LocalHost, 0);
    addEndpoints();
}

ServiceDouble::~ServiceDouble()
{
    // Only sockets still alive are aborted; the rest were already deleted by the server.
    qunsetenv("VANTRO_SERVICE_URL");
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_hanging)) {
        if (socket)
            socket->abort();
    }
}

QString ServiceDouble::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ServiceDouble::install()
{
    qputenv("VANTRO_SERVICE_URL", baseUrl().toUtf8());
}

void ServiceDouble::on(const QString &method, const QString &path, Handler handler,
                       bool requireToken)
{
    // A test may replace an endpoint: the newer handler serves it.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Removing first means a path has at most one route per method.
    m_routes.removeIf(
        [&](const Route &route) { return route.method == method && route.segments == segments; });
    m_routes.append({method, segments, std::move(handler), requireToken});
}

void ServiceDouble::setMode(Mode mode, const QString &onlyPath)
{
    m_mode = mode;
    m_modePath = onlyPath;
}

QString ServiceDouble::issueToken(const QString &userID)
{
    // The counter makes every token unique: the first issueToken("store-1") gives
    // "token-store-1-1".
    const QString token = QStringLiteral("token-%1-%2").arg(userID).arg(++m_tokenCounter);
    m_tokens.insert(token, userID);
    return token;
}

QList<ServiceDouble::Request> ServiceDouble::requestsTo(const QString &path) const
{
    QList<Request> found;
    for (const Request &r : requests) {
        // Matches whole segments only: "store" finds "store/auth" but not "storefront".
        if (r.path == path || r.path.startsWith(path + QLatin1Char('/')))
            found.append(r);
    }
    return found;
}

QVariantMap ServiceDouble::ok(const QVariant &data, const QString &message)
{
    QVariantMap answer{{QStringLiteral("status"), true}, {QStringLiteral("data"), data}};
    if (!message.isEmpty())
        answer.insert(QStringLiteral("message"), message);
    return answer;
}

QVariantMap ServiceDouble::refused(const QString &message)
{
    return {{QStringLiteral("status"), false},
            {QStringLiteral("message"), message},
            {QStringLiteral("data"), QVariantList{}}};
}

const ServiceDouble::Route *ServiceDouble::match(const Request &request, QStringList *params) const
{
    const Route *best = nullptr;
    for (const Route &route : m_routes) {
        if (route.method != request.method || route.segments.size() > request.segments.size())
            continue;
        if (request.segments.mid(0, route.segments.size()) != route.segments)
            continue;
        // The longest prefix wins, with ties going to the later route. Routes "product" and
        // "product/edit" serve "product/edit/7" with "product/edit" and params ["7"].
        if (!best || route.segments.size() >= best->segments.size()) // a later one replaces
            best = &route;
    }
    if (best)
        *params = request.segments.mid(best->segments.size());
    return best;
}

bool ServiceDouble::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request;
    // Any method other than GET is treated as POST.
    request.method = httpRequest.method() == QHttpServerRequest::Method::Get
                         ? QStringLiteral("GET")
                         : QStringLiteral("POST");
    request.rawPath = httpRequest.url().path(QUrl::FullyEncoded);
    const QStringList rawSegments = request.rawPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "/api/store/auth" gives segments ["store", "auth"] and path "store/auth". Segments are
    // decoded after the split, so an encoded slash stays inside its segment.
    for (qsizetype i = rawSegments.first() == QLatin1String("api") ? 1 : 0; i < rawSegments.size();
         ++i)
        request.segments.append(QUrl::fromPercentEncoding(rawSegments.at(i).toUtf8()));
    request.path = request.segments.join(QLatin1Char('/'));
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(QString::fromUtf8(name).toLower(), QString::fromUtf8(value));
    request.body = httpRequest.body();
    const QString contentType = request.header(QStringLiteral("content-type"));
    if (contentType.startsWith(QLatin1String("application/x-www-form-urlencoded"))) {
        request.form = parseForm(request.body);
    } else if (contentType.startsWith(QLatin1String("multipart/form-data"))) {
        static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
        request.parts =
            parseMultipart(request.body, boundaryRe.match(contentType).captured(1).toUtf8());
        // Text parts are copied into form, so handlers read both form encodings the same way.
        for (const Part &p : std::as_const(request.parts)) {
            if (p.fileName.isEmpty())
                request.form.insert(p.name, QString::fromUtf8(p.data));
        }
    }
    // The request is logged before any fault or mode, so even dropped requests show in the log.
    requests.append(request);
    const Fault fault = faultFor ? faultFor(request) : Fault::None;
    // The handler runs now, so records change at once, while its answer waits in m_held.
    if (fault == Fault::TakenAnswerHeld) {
        std::optional<QPair<int, QVariantMap>> answer = handle(request);
        m_held.push_back(
            Held{request, socket, makeResponder(httpRequest, socket), std::move(answer)});
        return true;
    }
    if (answerFault(fault, request, socket))
        return true;

    // The mode covers every request when no path is given, otherwise only that path and the paths
    // below it.
    const bool modeApplies =
        m_mode != Mode::Normal && (m_modePath.isEmpty() || request.path == m_modePath ||
                                   request.path.startsWith(m_modePath + QLatin1Char('/')));
    // The socket is kept so the destructor can abort it if the client never gives up.
    if (modeApplies && m_mode == Mode::Hang) {
        m_hanging.append(socket);
        return true; // never answered: the client's time-out ends it
    }
    if (modeApplies && m_mode == Mode::Drip) {
        m_hanging.append(socket);
        // Only "{" of the million announced bytes is sent, then one space per interval. The timer
        // is parented to the socket and goes with it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 1000000\r\n\r\n{");
        auto *drip = new QTimer(socket); // ends with the connection
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(m_dripIntervalMs);
        return true;
    }
    if (modeApplies && (m_mode == Mode::Oversized || m_mode == Mode::Endless)) {
        m_hanging.append(socket);
        const QByteArray start = "{\"status\": true, \"message\": \"\", \"data\": [";
        if (m_mode == Mode::Oversized) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 104857600\r\n\r\n" +
                          start);
            return true;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\n\r\n" +
                      start);
        auto *more = new QTimer(socket); // ends with the connection
        connect(more, &QTimer::timeout, socket, [socket] {
            // More data is queued only while less than 1 MiB waits, which bounds memory. Each tick
            // replaces 16384 'x' with "{}, " to add 65536 bytes.
            if (socket->bytesToWrite() < (1 << 20))
                socket->write(QByteArray(64 * 1024 / 4, 'x').replace("x", "{}, "));
        });
        more->start(1);
        return true;
    }
    // A responder is made only here, past the modes that write to the raw socket themselves.
    QHttpServerResponder responder = makeResponder(httpRequest, socket);
    // A held request is not handled yet, so records stay unchanged until releaseHeld() runs its
    // handler.
    if (modeApplies && m_mode == Mode::Hold) {
        m_held.push_back(Held{request, socket, std::move(responder), std::nullopt});
        return true;
    }
    if (modeApplies) {
        switch (m_mode) {
        case Mode::Refuse:
            writeJson(responder, refused());
            return true;
        case Mode::Busy503:
            writeBusyPage(responder);
            return true;
        case Mode::NginxPage:
            responder.write("<html><head><title>413 Request Entity Too Large</title></head><body>"
                            "<center><h1>413 Request Entity Too Large</h1></center><hr>"
                            "<center>nginx</center></body></html>",
                            "text/html", QHttpServerResponder::StatusCode::PayloadTooLarge);
            return true;
        case Mode::NotJson:
            responder.write("Service is down for maintenance", "text/plain");
            return true;
        case Mode::BadData:
            writeJson(responder, {{QStringLiteral("status"), true},
                                  {QStringLiteral("message"), QString()},
                                  {QStringLiteral("data"), badData}});
            return true;
        // Normal never reaches this switch, so only the modes listed answer differently. Anything
        // else falls through to the normal answer.
        default:
            break;
        }
    }

    answer(request, responder);
    return true;
}

QPair<int, QVariantMap> ServiceDouble::handle(const Request &request)
{
    QStringList params;
    const Route *route = match(request, &params);
    if (!route)
        return {404, refused(QStringLiteral("Not found"))};
    // The token is checked after matching, so an unknown path gives 404 even without a token.
    if (route->requireToken && !m_tokens.contains(request.header(QStringLiteral("token"))))
        return {401, refused(QStringLiteral("Unauthorized"))};
    return {200, route->handler(*this, request, params)};
}

void ServiceDouble::answer(const Request &request, QHttpServerResponder &responder)
{
    const auto [status, answer] = handle(request);
    writeJson(responder, answer, status);
}

bool ServiceDouble::answerFault(Fault fault, const Request &request, QTcpSocket *socket)
{
    switch (fault) {
    case Fault::None:
        return false;
    case Fault::Busy503:
        // The handler never runs here, so the write leaves no trace in records.
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n"
                      "Connection: close\r\n\r\n<html><head><title>503 Service Temporarily "
                      "Unavailable</title></head></html>");
        socket->disconnectFromHost();
        return true;
    case Fault::Dropped:
        socket->abort();
        return true;
    case Fault::TakenUnanswered:
        // The handler's changes stay even though the client gets no answer.
        handle(request);
        socket->abort();
        return true;
    case Fault::TakenAnswerHeld:
        return false; // held by handleRequest
    case Fault::TakenCutOff: {
        // Content-Length announces the full body, but only half is sent: a 40-byte answer sends 20
        // bytes.
        const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(handle(request).second))
                                    .toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body.left(body.size() / 2));
        socket->disconnectFromHost();
        return true;
    }
    }
    return false;
}

int ServiceDouble::answerHeld(std::list<Held> &held, const std::function<void(Held &)> &otherwise)
{
    int answered = 0;
    // Entries whose client has gone are skipped and not counted.
    for (Held &h : held) {
        if (!h.socket)
            continue; // the client gave up meanwhile
        if (h.answer)
            writeJson(h.responder, h.answer->second, h.answer->first);
        else
            otherwise(h);
        ++answered;
    }
    return answered;
}

int ServiceDouble::releaseHeld(int most)
{
    std::list<Held> held;
    // A negative or too large `most` takes every held request. Otherwise the oldest `most` are
    // taken: with three held and most 2, the third stays held.
    if (most < 0 || most >= int(m_held.size()))
        held.swap(m_held);
    else
        held.splice(held.end(), m_held, m_held.begin(), std::next(m_held.begin(), most));
    // Requests not taken yet run their handlers now, against the records as they are at release.
    return answerHeld(held, [this](Held &h) { answer(h.request, h.responder); });
}

int ServiceDouble::failHeld(Mode mode)
{
    std::list<Held> held;
    // Every held request is taken, and one taken already still gets its stored answer.
    held.swap(m_held);
    return answerHeld(held, [mode](Held &h) {
        if (mode == Mode::Busy503)
            writeBusyPage(h.responder);
        else
            writeJson(h.responder, refused());
    });
}

void ServiceDouble::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    writeJson(responder, refused(QStringLiteral("Not found")), 404);
}

void ServiceDouble::addEndpoints()
{
    // Families are added in this order, and a later family registering the same path would replace
    // the earlier handler.
    addBasicEndpoints(*this);
    addCatalogueEndpoints(*this);
    addAccountEndpoints(*this);
    addInvoiceEndpoints(*this);
    addCustomerEndpoints(*this);
    addMessageEndpoints(*this);
    addSupplierEndpoints(*this);
    addPurchaseEndpoints(*this);
    addOrderEndpoints(*this);
}
