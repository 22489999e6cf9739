#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Pieces shared by the store and employee data-access classes.
namespace account_support {

// Local time as records keep it: "July 5, 2023 3:04 PM".
QString nowText();

// The client's offline result: the service could not be reached at all, as
// opposed to a service that answered and refused.
bool isOffline(const QVariantMap &result);
// A refusal that names a picture is not worth repeating as it stands.
bool messageMentionsImage(const QVariantMap &result);

// Answers of the service may carry a `password`; none of it is kept.
QVariantMap withoutPassword(QVariantMap map);
QList<QVariantMap> withoutPasswords(QList<QVariantMap> maps);

// true for a text that already is a stored password form.
bool isStoredForm(const QString &text);
// The stored form of a password column value from a backup file: a stored
// form stays as it is, any other non-empty text is taken as a password.
std::optional<QString> storedFormOf(const std::optional<QString> &value);

// A stored picture rebuilt as a file for a replay. A web address (the
// service has the picture already) or text that is not base64 gives none.
QCoro::Task<std::optional<QString>> pictureFile(std::optional<QString> stored);
void removePictureFile(const std::optional<QString> &path);

// Passwords that a queued write still has to send, one credential entry per record.
QCoro::Task<> keepPendingPassword(QString table, QString id, QString password);
QCoro::Task<std::optional<QString>> pendingPassword(QString table, QString id);
QCoro::Task<> dropPendingPassword(QString table, QString id);

} // namespace account_support
