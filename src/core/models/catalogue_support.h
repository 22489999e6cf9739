#pragma once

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

} // namespace catalogue
