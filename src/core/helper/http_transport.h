#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One HTTP exchange as plain data, for KHTTP and the image downloads. Qt's
// network library and what it needs (Kerberos, proxy look-up) sit in a module
// loaded with the first exchange (helper/network_module.cpp): a run on the
// local database alone never loads them, and no start waits for them.
namespace http_transport {

struct Part
{
    QString disposition; // the Content-Disposition value
    QString contentType; // empty: none
    QByteArray body;
};

struct Request
{
    bool post = false;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString contentType;    // empty: none
    bool multipart = false; // a multipart/form-data post of the parts
    QByteArray body;        // of any other post
    QList<Part> parts;
    // Longest silence, and longest whole exchange; 0 leaves either unbounded
    // (the silence then has Qt's default).
    int transferTimeoutMs = 0;
    int deadlineMs = 0;
    // Largest reply body; a longer one (announced or arriving) ends the
    // exchange at once, cut off, without holding the body. 0: no limit.
    qint64 maxBodyBytes = 0;
};

struct Reply
{
    bool hasStatus = false; // an HTTP status line arrived
    int httpStatus = 0;
    bool cutOff = false;   // ended by the deadline, the transfer time-out or the body limit
    bool tooLarge = false; // ended by the body limit
    bool answered = false; // no error, or an HTTP error status with its status line
    QString errorString;
    QString contentType;
    QByteArray body; // empty when cut off
};

// What the module offers.
struct Functions
{
    QCoro::Task<Reply> (*send)(Request request);
    // true when the host is an address or its name resolves to one.
    QCoro::Task<bool> (*hostResolves)(QString host);
    // true for "localhost" and the loopback addresses.
    bool (*isLoopback)(const QString &host);
    // The one network manager of the run.
    QNetworkAccessManager *(*manager)();
};

// The module's functions, loaded on first use; null, with a warning, when the
// module cannot be loaded.
const Functions *functions();

} // namespace http_transport
