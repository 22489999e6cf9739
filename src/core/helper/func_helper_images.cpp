/*
 * Decodes base64 picture text into a new "<milliseconds>.jpg" file in the documents folder. It
 * tries the standard alphabet first and the URL-safe one second.
 */
#include "helper/func_helper.h"

#include "helper/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace func_helper {

QCoro::Task<std::optional<QString>> base64ToImage(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        co_return std::nullopt;
    const QByteArray encoded = text->toLatin1();
    // Either alphabet; the closing "=" are required and nothing else may appear.
    auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A text the standard alphabet refuses, such as one with "-" or "_", gets a second decode with
    // the URL-safe alphabet.
    if (!decoded) {
        decoded = QByteArray::fromBase64Encoding(
            encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    }
    // A text whose length is not a multiple of four, such as an unpadded three-character one, is
    // refused even when decoding accepted it.
    if (!decoded || encoded.size() % 4 != 0)
        throw FormatError(QStringLiteral("picture text is not base64"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(QStringLiteral("%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoded.decoded) != decoded.decoded.size())
        throw FileError(QStringLiteral("cannot write %1").arg(path));
    co_return path;
}

} // namespace func_helper
