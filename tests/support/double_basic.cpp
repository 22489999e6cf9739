#include "service_double.h"

// A few neutral endpoints that the client's own tests use.
void addBasicEndpoints(ServiceDouble &service)
{
    // Echoes what arrived: segments, form fields and the names of file parts.
    auto echo = [](ServiceDouble &, const ServiceDouble::Request &request,
                   const QStringList &params) {
        QVariantMap data{{QStringLiteral("params"), params},
                         {QStringLiteral("form"), request.form}};
        QStringList files;
        for (const auto &part : request.parts) {
            if (!part.fileName.isEmpty())
                files.append(part.name + QLatin1Char(':') + part.fileName);
        }
        data.insert(QStringLiteral("files"), files);
        QVariantMap answer = ServiceDouble::ok(data);
        answer.insert(QStringLiteral("imageName"), QStringLiteral("stored.jpg"));
        return answer;
    };
    service.on(QStringLiteral("GET"), QStringLiteral("echo"), echo, false);
    service.on(QStringLiteral("POST"), QStringLiteral("echo"), echo, false);
    service.on(QStringLiteral("GET"), QStringLiteral("secure/echo"), echo);
    // A reply holding only "status".
    service.on(
        QStringLiteral("GET"), QStringLiteral("bare"),
        [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
            return QVariantMap{{QStringLiteral("status"), true}};
        },
        false);
    service.on(
        QStringLiteral("POST"), QStringLiteral("bare"),
        [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
            return QVariantMap{{QStringLiteral("status"), true}};
        },
        false);
    // A multipart write the service refuses with its own message.
    service.on(
        QStringLiteral("POST"), QStringLiteral("refuse"),
        [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
            return ServiceDouble::refused(QStringLiteral("image too large"));
        },
        false);
}
