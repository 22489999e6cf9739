#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QColor>
#include <QString>

#include <optional>

class ThemeProvider;

// Small functions shared across Vantro.
namespace func_helper {

// Downloads an image from the image host (never from a host named in the text).
QCoro::Task<QByteArray> urlImageToByte(QString url);
// Downloads an image and writes it to "<milliseconds>.jpg" in the documents folder.
QCoro::Task<QString> urlToImage(QString url);
// Decodes base64 (standard or URL-safe alphabet) into "<milliseconds>.jpg";
// nothing for an absent or empty text. Invalid text fails with FormatError.
QCoro::Task<std::optional<QString>> base64ToImage(std::optional<QString> text);
// The folder "vantro_backup" under the downloads folder.
QCoro::Task<QString> createFolder();
// Colour of a side-bar entry.
QColor routeColorSetter(const QString &currentRoute, const QString &itemRoute,
                        const ThemeProvider &theme);
QString greeting();
// Relative time of a UTC "yyyy-MM-dd HH:mm..." text: "1 hour ago", "3 days ago".
QString timeAgo(QString text);

// Sync queue: queue a write the service did not take, and replay the queue.
QCoro::Task<bool> setSync(QString tableName, QString dataID, QString action);
QCoro::Task<> syncData(QString storeID);
// The store of the running (or last) replay pass. A queued delete has lost its
// local row, so its replay sends the delete for this store.
QString syncStoreID();

} // namespace func_helper
