#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Registration with the push-notification service. Push messages reach
// phones only: on desktop systems every operation does nothing, so callers
// call it unconditionally where a phone build registers.
class MOneSignal
{
public:
    // Text of the last notification event a handler of this instance saw.
    QString lastEventText;
    bool consentRequired = false;

    // true where a push client exists (Android, iOS).
    static bool isAvailable();

    // Sets up the client once at start: log level, application identifier,
    // consent, handlers and observers.
    QCoro::Task<> initPlatformState();
    // Tells the service which user this device now belongs to; nothing for
    // an absent identifier.
    void handleSetExternalUserId(std::optional<QString> identifier);
};
