/*
 * Helpers shared by the catalogue data access: value shaping for forms, reading the service's data
 * field, LIKE patterns, identifier lists, image-text tests and two request flows.
 * postWithImageTexts turns base64 image texts into temporary files, posts them as multipart parts
 * and deletes the files whether the post succeeds or throws. deleteRecord posts a delete, queues
 * it through the sync table when the service refuses it, and removes the local row either way.
 */
#include "models/catalogue_support.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>

#include <exception>

namespace catalogue {

QString nowText()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(QDateTime::currentDateTime(), QStringLiteral("MMMM d, yyyy h:mm AP"));
}

void putPresent(QVariantMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

QString numberOrZero(const std::optional<QString> &value)
{
    // Whitespace-only text also becomes "0", but a non-empty value is returned untrimmed: " 12 "
    // stays " 12 ".
    return value && !value->trimmed().isEmpty() ? *value : QStringLiteral("0");
}

bool messageMentionsImage(const QVariantMap &result)
{
    const QVariant message = result.value(QStringLiteral("message"));
    return message.typeId() == QMetaType::QString &&
           message.toString().contains(QLatin1String("image"));
}

QList<QVariantMap> dataRows(const QVariantMap &result)
{
    const QVariant data = result.value(QStringLiteral("data"));
    QList<QVariantMap> rows;
    // A single map is wrapped as one row; anything else is read as a list, so a missing or
    // non-list data gives no rows, and a list item that is not a map becomes an empty map.
    if (data.typeId() == QMetaType::QVariantMap) {
        rows.append(data.toMap());
        return rows;
    }
    const QVariantList list = data.toList();
    rows.reserve(list.size());
    for (const QVariant &item : list)
        rows.append(item.toMap());
    return rows;
}

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    // Each backslash, percent and underscore gets a backslash before it: "50%_off" becomes
    // "%50\%\_off%".
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QStringList splitIds(const QString &ids)
{
    // Splitting is on ", " exactly, so "a,b" holds a comma but yields the single item "a,b".
    if (ids.contains(QLatin1Char(',')))
        return ids.split(QStringLiteral(", "));
    if (ids.isEmpty())
        return {};
    return {ids};
}

bool isImageAddress(const QString &text)
{
    // Only the start counts: base64 text may hold "http" anywhere by chance.
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

namespace {

QCoro::Task<std::optional<QString>> imageFile(std::optional<QString> text)
{
    // Empty texts and web addresses give no file before any decoding is tried; a format error is
    // logged and gives none, while other exceptions reach the caller.
    if (!text || text->isEmpty() || isImageAddress(*text))
        co_return std::nullopt;
    std::optional<QString> file;
    try {
        file = co_await func_helper::base64ToImage(text);
    } catch (const FormatError &) {
        qWarning() << "replay: an image text that is not base64 is left out";
    }
    co_return file;
}

void removeFiles(const QList<QPair<QString, QString>> &files)
{
    for (const auto &file : files)
        QFile::remove(file.second);
}

} // namespace

QCoro::Task<QVariantMap> postWithImageTexts(QString path, QVariantMap fields, QVariantMap args,
                                            QList<QPair<QString, std::optional<QString>>> images,
                                            QList<QPair<QString, QString>> webFiles)
{
    QList<QPair<QString, QString>> files;
    // The failure is held instead of unwinding at once, so files made before a throw, inside the
    // loop or during the post, are removed before it is rethrown.
    std::exception_ptr failure;
    QVariantMap result;
    try {
        // Texts that give no file add no part, so the request can carry fewer file parts than
        // images listed.
        for (const auto &[part, text] : images) {
            const std::optional<QString> file = co_await imageFile(text);
            if (file)
                files.append({part, *file});
        }
        result = co_await KHTTP::postWithFiles(path, fields, args, files, webFiles);
    } catch (...) {
        failure = std::current_exception();
    }
    removeFiles(files);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<DeleteOutcome> deleteRecord(QString table, QString path, QString idColumn,
                                        QString storeID, QString id)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID}, {idColumn, id}};
    const QVariantMap result = co_await KHTTP::post(path, form);
    const bool accepted = KHTTP::isSuccess(result);
    // The delete is queued only when refused; the local row goes regardless, so the queued delete
    // is later replayed without its row.
    if (!accepted)
        co_await func_helper::setSync(table, id, QStringLiteral("delete"));
    const QVariantList where{id, storeID};
    const int removed =
        co_await DBHelper::delete_(table, idColumn + QStringLiteral(" = ? AND storeID = ?"), where);
    co_return DeleteOutcome{removed, accepted};
}

} // namespace catalogue
