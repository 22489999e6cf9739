// Stand-ins for shared functions that are being written elsewhere:
// base64ToImage and UUID::getID. Removed when the real ones arrive.
#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/uuid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// Standard or URL-safe alphabet, "=" padding required, nothing else.
bool isStrictBase64(const QString &text, bool urlSafe)
{
    // Padded base64 always comes in groups of four characters, so any other length fails before
    // the scan.
    if (text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Padding is only counted here; once an "=" is seen, any later character that is not "="
        // fails the text.
        if (c == QLatin1Char('=')) {
            ++padding;
            continue;
        }
        if (padding > 0)
            return false; // "=" only at the end
        const bool letterOrDigit = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                   (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                   (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        const bool extra = urlSafe ? (c == QLatin1Char('-') || c == QLatin1Char('_'))
                                   : (c == QLatin1Char('+') || c == QLatin1Char('/'));
        if (!letterOrDigit && !extra)
            return false;
    }
    // At most two "=" can close the last group: "QQ==" passes, "Q===" fails.
    return padding <= 2;
}

} // namespace

namespace func_helper {

QCoro::Task<std::optional<QString>> base64ToImage(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        co_return std::nullopt;
    QByteArray::Base64Options options;
    // A text of letters and digits alone passes both checks and is decoded as standard, which
    // gives the same bytes.
    if (isStrictBase64(*text, false))
        options = QByteArray::Base64Encoding;
    else if (isStrictBase64(*text, true))
        options = QByteArray::Base64UrlEncoding;
    else
        throw FormatError(QStringLiteral("the image text is not base64"));
    const auto decoded = QByteArray::fromBase64Encoding(
        text->toLatin1(), options | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("the image text is not base64"));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw FileError(QStringLiteral("no documents folder"));
    // Named by the millisecond; a name already taken moves on to the next one.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Up to 1000 consecutive millisecond names are tried before the call gives up with FileError.
    for (int attempt = 0; attempt < 1000; ++attempt, ++ms) {
        QFile file(QDir(folder).filePath(QStringLiteral("%1.jpg").arg(ms)));
        if (file.exists())
            continue;
        // NewOnly fails the open instead of overwriting when the name is taken between exists()
        // and open(), and the loop then tries the next millisecond.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(decoded.decoded) != decoded.decoded.size()) {
            // A short write leaves no partial file behind.
            file.remove();
            throw FileError(QStringLiteral("cannot write %1").arg(file.fileName()));
        }
        co_return file.fileName();
    }
    throw FileError(QStringLiteral("no free image file name in %1").arg(folder));
}

} // namespace func_helper

QString UUID::getID()
{
    // 100-nanosecond intervals since 15 October 1582.
    constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;
    // Milliseconds times 10000 give 100-nanosecond units, and a random 0–9999 fills the part below
    // a millisecond. Two calls in one millisecond therefore most likely differ.
    const quint64 time = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000ULL +
                         QRandomGenerator::global()->bounded(10000) + kGregorianOffset;
    QRandomGenerator *random = QRandomGenerator::global();
    // Fourteen random bits, with the top two set to 1 and 0 as the UUID variant field requires.
    const quint16 clockSeq = quint16((random->generate() & 0x3FFF) | 0x8000);
    quint64 node = random->generate64() & 0xFFFFFFFFFFFFULL;
    node |= 0x010000000000ULL; // multicast bit: not a real network address
    // The time is split into its low 32, middle 16 and high 12 bits, and 0x1000 sets the third
    // group's version field to 1, time-based.
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(quint32(time & 0xFFFFFFFF), 8, 16, QLatin1Char('0'))
        .arg(quint16((time >> 32) & 0xFFFF), 4, 16, QLatin1Char('0'))
        .arg(quint16(((time >> 48) & 0x0FFF) | 0x1000), 4, 16, QLatin1Char('0'))
        .arg(clockSeq, 4, 16, QLatin1Char('0'))
        .arg(node, 12, 16, QLatin1Char('0'));
}
