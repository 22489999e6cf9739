#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The platform's protected credential storage (Secret Service, Keychain,
// Credential Manager). Holds the service token and passwords that wait for a
// replay; never the database, the settings or a log. When no storage is
// available, writes fail quietly and reads find nothing: the program keeps
// working without a saved session.
class Credentials
{
public:
    Credentials() = delete;

    // true when the value was stored.
    static QCoro::Task<bool> write(QString key, QString value);
    // The stored value, or nothing when absent or when no storage is available.
    static QCoro::Task<std::optional<QString>> read(QString key);
    // true when the entry is gone afterwards (also when it never existed).
    static QCoro::Task<bool> remove(QString key);

    // Entry name of a password that a queued write still has to send.
    static QString pendingPasswordKey(const QString &tableName, const QString &recordID);
    static inline const QString kTokenKey = QStringLiteral("jwt");
};
