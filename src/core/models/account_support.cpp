/*
 * Small helpers for the store and employee account code: a US-English time text, tests on service
 * results, removal of the password key from maps, turning backup password values into their stored
 * form, rebuilding stored pictures as files for a replay, and reading and writing pending
 * passwords in the credential store. Each pending-password helper builds its key from table and
 * id, so keep, read and drop must be called with the same pair to reach one entry.
 */
#include "models/account_support.h"

#include "helper/credentials.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/passwords.h"
#include "helper/text_forms.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>

namespace account_support {

QString nowText()
{
    // The locale is fixed so the month name and AM/PM marker stay the same whatever the system
    // language is.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(QDateTime::currentDateTime(), QStringLiteral("MMMM d, yyyy h:mm AP"));
}

bool isOffline(const QVariantMap &result)
{
    // Built once, on the first call; only its message is compared below.
    static const QVariantMap offline = KHTTP::offlineResult();
    const QVariant status = result.value(QStringLiteral("status"));
    const QVariant message = result.value(QStringLiteral("message"));
    // All four checks must hold: a boolean false status and a text message equal to the offline
    // message; a refusal with any other message is not offline.
    return status.typeId() == QMetaType::Bool && !status.toBool() &&
           message.typeId() == QMetaType::QString &&
           message == offline.value(QStringLiteral("message"));
}

bool messageMentionsImage(const QVariantMap &result)
{
    const QVariant message = result.value(QStringLiteral("message"));
    // A missing or null message counts as no mention; any other value is searched through its text
    // form, case-sensitively.
    if (!message.isValid() || message.isNull())
        return false;
    return textform::of(message).contains(QLatin1String("image"));
}

QVariantMap withoutPassword(QVariantMap map)
{
    map.remove(QStringLiteral("password"));
    return map;
}

QList<QVariantMap> withoutPasswords(QList<QVariantMap> maps)
{
    for (QVariantMap &map : maps)
        map.remove(QStringLiteral("password"));
    return maps;
}

bool isStoredForm(const QString &text)
{
    return text.startsWith(QLatin1String("$argon2id$"));
}

std::optional<QString> storedFormOf(const std::optional<QString> &value)
{
    // Absent, empty and already-stored values pass through unchanged, so a value that already
    // starts with the argon2id prefix is not hashed again.
    if (!value || value->isEmpty() || isStoredForm(*value))
        return value;
    return passwords::hash(*value);
}

QCoro::Task<std::optional<QString>> pictureFile(std::optional<QString> stored)
{
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    // The address test is case-sensitive, unlike catalogue::isImageAddress.
    if (stored->startsWith(QLatin1String("http://")) ||
        stored->startsWith(QLatin1String("https://")))
        co_return std::nullopt;
    std::optional<QString> file;
    // A format error only drops the picture and the replay goes on; any other exception reaches
    // the caller.
    try {
        file = co_await func_helper::base64ToImage(stored);
    } catch (const FormatError &) {
        qWarning() << "stored picture is not base64; replayed without it";
    }
    co_return file;
}

void removePictureFile(const std::optional<QString> &path)
{
    if (path)
        QFile::remove(*path);
}

QCoro::Task<> keepPendingPassword(QString table, QString id, QString password)
{
    co_await Credentials::write(Credentials::pendingPasswordKey(table, id), password);
}

QCoro::Task<std::optional<QString>> pendingPassword(QString table, QString id)
{
    co_return co_await Credentials::read(Credentials::pendingPasswordKey(table, id));
}

QCoro::Task<> dropPendingPassword(QString table, QString id)
{
    co_await Credentials::remove(Credentials::pendingPasswordKey(table, id));
}

} // namespace account_support
