#pragma once

#include "helper/func_helper.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Pieces that the product, category and unit data access share.
namespace catalogue {

// The current local date and time as records keep it: "July 5, 2023 3:04 PM".
QString nowText();

// Puts the value into the map when it is present: absent form fields and
// columns are left out.
void putPresent(QVariantMap &map, const QString &key, const std::optional<QString> &value);
// A money or stock value that must not be missing: "0" when absent or empty.
QString numberOrZero(const std::optional<QString> &value);

// A refused write with pictures is not queued when its message names an image.
// Only a text message can name one (the multipart failure carries false).
bool messageMentionsImage(const QVariantMap &result);

// The service's "data" as a list of column maps (a single map becomes one row).
QList<QVariantMap> dataRows(const QVariantMap &result);

// A LIKE pattern that finds the text anywhere, with "%", "_" and "\" taken
// literally; use it with ESCAPE '\'.
QString containsPattern(const QString &text);

// Identifiers joined by ", "; a text without a comma is one identifier, an
// empty text none.
QStringList splitIds(const QString &ids);

// An image text held by a record: a web address (the service holds the
// picture), base64 text, or nothing.
bool isImageAddress(const QString &text);

// A multipart write of a replay: each (part name, image text) that holds base64
// becomes a file part, written to the documents folder for the request and
// removed once it has been sent, whatever the outcome. Addresses, empty texts
// and text that is not base64 add no part.
QCoro::Task<QVariantMap> postWithImageTexts(QString path, QVariantMap fields, QVariantMap args,
                                            QList<QPair<QString, std::optional<QString>>> images,
                                            QList<QPair<QString, QString>> webFiles = {});

// A delete of a store's record: sent to the service as the form
// {storeID, <idColumn>}, queued when the service did not take it, and the
// local row removed in any case.
struct DeleteOutcome
{
    int removed = 0;      // local rows removed
    bool accepted = false; // the service took the delete
};
QCoro::Task<DeleteOutcome> deleteRecord(QString table, QString path, QString idColumn,
                                        QString storeID, QString id);

// The replay of one queued write of a catalogue record: the record is rebuilt
// from its local row (`rows`, none when the row is gone) and sent again. A
// queued delete has lost its row and goes for the store of the replay pass.
// True when nothing more needs sending.
template<typename Model, typename Record>
QCoro::Task<bool> replayQueued(QString action, QString dataID,
                               std::optional<QList<QVariantMap>> rows,
                               Record (*rebuild)(const QVariantMap &row))
{
    const bool isDelete = action == QLatin1String("delete");
    if (!rows) {
        if (!isDelete)
            co_return true; // nothing left to send
        co_return co_await Model::syncDelete(func_helper::syncStoreID(), dataID);
    }
    const Record record = rebuild(rows->first());
    if (isDelete)
        co_return co_await Model::syncDelete(record.storeID.value_or(QString()), dataID);
    if (action == QLatin1String("insert"))
        co_return co_await Model::syncInsert(record);
    if (action == QLatin1String("update"))
        co_return co_await Model::syncUpdate(record);
    co_return false;
}

} // namespace catalogue
