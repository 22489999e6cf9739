#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <list>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

// A stand-in for Vantro's web service: a real HTTP server on 127.0.0.1 that
// keeps records in memory, answers with the service's envelope, checks the
// token, and logs every request for the tests to look at. Endpoint families
// live in their own files (double_*.cpp) and are added in addEndpoints().
class ServiceDouble : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Part
    {
        QString name;
        QString fileName; // empty for a text part
        QString contentType;
        QByteArray data;
    };
    struct Request
    {
        QString method;
        QString rawPath;                 // as it arrived, percent-encoding kept
        QString path;                    // "api/" removed, decoded
        QStringList segments;            // decoded segments after "api/"
        QHash<QString, QString> headers; // lower-case names
        QVariantMap form;                // url-encoded form fields, or the multipart text parts
        QList<Part> parts;               // multipart parts
        QByteArray body;
        bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
        QString header(const QString &name) const { return headers.value(name.toLower()); }
        const Part *part(const QString &name) const;
    };

    // How the double answers: as the service would, or one of the failures.
    // Drip: answers 200 with a long body and sends it one byte at a time,
    // a byte every dripIntervalMs, so that the client never sits silent.
    // Hold: the request is logged and answered only when the test calls
    // releaseHeld() (for replies that overtake one another).
    // Oversized: answers 200 announcing a body of 100 MiB and sends its start.
    // Endless: answers 200 without a length and sends JSON until the client
    // leaves. BadData: answers success with "data" set to badData.
    enum class Mode {
        Normal,
        Refuse,
        Busy503,
        NginxPage,
        NotJson,
        Hang,
        Drip,
        Hold,
        Oversized,
        Endless,
        BadData
    };
    QVariant badData;

    // Failures of one request, chosen per request by `faultFor` (unset: none),
    // as a flaky service shows them. Busy503: the web server's 503 page, the
    // write not taken. Dropped: the connection closes before the write is
    // taken. TakenUnanswered: the write is taken, then the connection closes
    // with no answer. TakenCutOff: the write is taken and its success answer
    // is cut off mid-body. TakenAnswerHeld: the write is taken, and its
    // answer waits for releaseHeld() with the held requests.
    enum class Fault { None, Busy503, Dropped, TakenUnanswered, TakenCutOff, TakenAnswerHeld };
    std::function<Fault(const Request &)> faultFor;

    // What a handler sees and returns: the request, the decoded segments that
    // follow the endpoint's path, and the JSON object to answer with.
    using Handler =
        std::function<QVariantMap(ServiceDouble &, const Request &, const QStringList &params)>;

    explicit ServiceDouble(QObject *parent = nullptr);
    ~ServiceDouble() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // Points Vantro at this double (VANTRO_SERVICE_URL); the destructor undoes it.
    void install();

    // method "GET" or "POST"; path without "api/" (e.g. "store/auth").
    // A token is required unless requireToken is false (sign-in endpoints).
    // A later handler for the same path replaces the earlier one (tests script answers so).
    void on(const QString &method, const QString &path, Handler handler, bool requireToken = true);

    // Failure switches; an empty path applies the mode to every request.
    void setMode(Mode mode, const QString &onlyPath = {});
    void resetMode() { setMode(Mode::Normal); }
    void setDripIntervalMs(int ms) { m_dripIntervalMs = ms; }
    // Answers the held requests, oldest first, as the service would now (a
    // write taken already with the answer it got then), at most `most` of
    // them when given; returns how many were answered.
    int releaseHeld(int most = -1);
    // Answers the held requests that were not taken yet with `mode` (Busy503:
    // the web server's 503 page; Refuse: a refusal) instead of taking them;
    // one taken already gets the answer it got then. Returns how many.
    int failHeld(Mode mode);
    int heldCount() const { return int(m_held.size()); }

    // Tokens the double accepts. issueToken makes a new one for a user.
    QString issueToken(const QString &userID);
    void acceptToken(const QString &token) { m_tokens.insert(token, QString()); }
    QString tokenUser(const QString &token) const { return m_tokens.value(token); }

    // In-memory records per table, by identifier.
    QMap<QString, QMap<QString, QVariantMap>> records;

    // The request log.
    QList<Request> requests;
    QList<Request> requestsTo(const QString &path) const; // path without "api/"
    void clearLog() { requests.clear(); }

    static QVariantMap ok(const QVariant &data = QVariantList{}, const QString &message = {});
    static QVariantMap refused(const QString &message = QStringLiteral("Refused"));

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void addEndpoints();
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
        bool requireToken;
    };
    const Route *match(const Request &request, QStringList *params) const;

    quint16 m_port = 0;
    QList<Route> m_routes;
    Mode m_mode = Mode::Normal;
    QString m_modePath;
    QHash<QString, QString> m_tokens; // token -> user
    int m_tokenCounter = 0;
    int m_dripIntervalMs = 200;
    QList<QPointer<QTcpSocket>> m_hanging; // the server deletes a socket once its client gives up
    struct Held;
    std::list<Held> m_held;
    // Answers each of `held` whose client still waits: with the answer it
    // was taken with, else by `otherwise`. Returns how many were answered.
    int answerHeld(std::list<Held> &held, const std::function<void(Held &)> &otherwise);
    void answer(const Request &request, QHttpServerResponder &responder);
    // The status code and the JSON object the request is answered with.
    QPair<int, QVariantMap> handle(const Request &request);
    // Answers with the fault when it is one; false for Fault::None.
    bool answerFault(Fault fault, const Request &request, QTcpSocket *socket);
};

// Endpoint families, each in its own file.
void addBasicEndpoints(ServiceDouble &service);
void addCatalogueEndpoints(ServiceDouble &service);
void addAccountEndpoints(ServiceDouble &service);
void addInvoiceEndpoints(ServiceDouble &service);
void addCustomerEndpoints(ServiceDouble &service);
void addMessageEndpoints(ServiceDouble &service);

// A message as a customer or the store wrote it: the row gets the next
// identifier and, unless given, now (UTC) as `createdAt` and `viewed` 0.
// Returns the identifier.
QString addChatMessage(ServiceDouble &service, QVariantMap row);
void addSupplierEndpoints(ServiceDouble &service);
void addPurchaseEndpoints(ServiceDouble &service);
void addOrderEndpoints(ServiceDouble &service);
