/*
 * Fetches pictures from the configured image host and stores image bytes, whether downloaded or
 * given as base64, as uniquely named .jpg files in a temporary folder; it also makes the backup
 * folder and formats the current time, greetings and relative times. A download runs urlToImage →
 * urlImageToByte → fetchImage, which builds its address with imageRequestUrl and sends it through
 * http_transport, and then writeImageFile, which asks imageFolder where to write. downloadImage
 * shares fetchImage but also requires a 2xx status and bytes that QImage can decode. The state
 * they share is g_imageDeadlineMs, which is read as each request is built, and the static
 * temporary folder.
 */
#include "helper/func_helper.h"

#include "helper/config.h"
#include "helper/errors.h"
#include "helper/http_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <memory>

namespace func_helper {
namespace {

// kImageTimeoutMs goes into each request's transferTimeoutMs and g_imageDeadlineMs into its
// deadlineMs; because the latter is read when the request is built, setImageDeadlineMs affects
// only later fetches.
constexpr int kImageTimeoutMs = 30'000;
int g_imageDeadlineMs = 120'000;

// The request for an image address. Only the image host setting is ever asked:
// the host written in the address is ignored, and the path is the account
// segment followed by whatever comes after it in the address.
QUrl imageRequestUrl(const QString &address)
{
    // An empty address falls back to config::sampleImage().
    const QString text = address.isEmpty() ? config::sampleImage() : address;
    const QString account = config::imageAccount();
    const qsizetype slashes = text.indexOf(QLatin1String("//"));
    const QString marker = QLatin1Char('/') + account + QLatin1Char('/');
    const qsizetype at = slashes < 0 || account.isEmpty() ? -1 : text.indexOf(marker, slashes + 2);
    if (at < 0)
        throw FormatError(QStringLiteral("Not an address of the image host: %1").arg(text));

    // The fragment never goes on the wire; a query does.
    const QString tail = text.mid(at + marker.size()).section(QLatin1Char('#'), 0, 0);
    const qsizetype question = tail.indexOf(QLatin1Char('?'));
    const QString query = question < 0 ? QString() : tail.mid(question + 1);
    const QString path = question < 0 ? tail : tail.left(question);

    // setAuthority takes the host and an optional port from the setting. port() is -1 when no port
    // is given, and setPort(-1) then keeps the scheme's default port.
    QUrl hostPart;
    hostPart.setAuthority(config::imageHost());
    const QString host = hostPart.host();
    if (host.isEmpty())
        throw NetworkError(QStringLiteral("No image host is configured"));

    QUrl url;
    // Only a loopback host is reached over plain http; every other host gets https.
    url.setScheme(config::isLoopbackHost(host) ? QStringLiteral("http") : QStringLiteral("https"));
    url.setHost(host);
    url.setPort(hostPart.port());
    url.setPath(marker + path, QUrl::TolerantMode);
    if (question >= 0)
        url.setQuery(query, QUrl::TolerantMode);

    // A "." or ".." segment would be resolved away on the wire and leave the account.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (!url.isValid() || segments.contains(QLatin1String("..")) ||
        segments.contains(QLatin1String(".")))
        throw FormatError(QStringLiteral("Not an address of the image host: %1").arg(text));
    return url;
}

// Writes bytes to "<milliseconds>.jpg" in the program's picture folder. A name
// that is taken gets a counter ("<milliseconds>-1.jpg"), so no image replaces
// another.
QString writeImageFile(const QByteArray &bytes)
{
    const QString folder = imageFolder();
    const QString stem =
        folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch());
    // NewOnly makes open fail when the file already exists, so an existing file is never
    // overwritten, even if it appeared after the name was chosen. Counter 0 adds no suffix, and at
    // most 10,000 names are tried.
    for (int counter = 0; counter < 10'000; ++counter) {
        const QString path = stem + (counter ? QStringLiteral("-%1").arg(counter) : QString()) +
                             QLatin1String(".jpg");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A failure for any other reason than an existing name, such as a lack of permission,
            // is not retried.
            if (file.exists())
                continue;
            throw FileError(
                QStringLiteral("The image could not be saved: %1").arg(file.errorString()));
        }
        // A short write or failed flush removes the file, so no truncated image is left behind.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            file.remove();
            throw FileError(QStringLiteral("The image could not be saved: %1").arg(reason));
        }
        file.close();
        return path;
    }
    throw FileError(QStringLiteral("The image could not be saved: no free file name"));
}

// Strict base64: one alphabet per text (standard or URL-safe), the closing "="
// present, nothing else.
QByteArray decodeBase64(const QString &text)
{
    const auto invalid = [] {
        return FormatError(QStringLiteral("The image text is not valid base64"));
    };
    // "ab=" is rejected for its length of 3, while "ab==" passes with a padding of 2.
    if (text.size() % 4 != 0)
        throw invalid();
    qsizetype padding = 0;
    while (padding < text.size() && text.at(text.size() - 1 - padding) == QLatin1Char('='))
        ++padding;
    // "a===" has too much padding, and "====" has nothing before its padding.
    if (padding > 2 || padding == text.size())
        throw invalid();
    bool standard = false;
    bool urlSafe = false;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            continue;
        if (c == u'+' || c == u'/')
            standard = true;
        else if (c == u'-' || c == u'_')
            urlSafe = true;
        else
            throw invalid();
    }
    if (standard && urlSafe)
        throw invalid();
    // With AbortOnBase64DecodingErrors, a bad text shows up in decodingStatus instead of having
    // its bad characters skipped.
    const auto options = (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                         QByteArray::AbortOnBase64DecodingErrors;
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), options);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw invalid();
    return result.decoded;
}

// Accepts ASCII digits only. timeAgo checks the length first, so every index read here is within
// the text.
int readDigits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            throw FormatError(QStringLiteral("Not a date and time: %1").arg(text));
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A count of 1 gives "1 hour ago", and 3 gives "3 hours ago".
QString ago(qint64 count, const char *unit)
{
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit))
        .arg(count > 1 ? QStringLiteral("s") : QString());
}

} // namespace

namespace {
struct ImageAnswer
{
    int status = 0;
    QByteArray body;
};

// imageRequestUrl may throw before anything is sent. The body is capped at kMaxImageBytes, and ">>
// 20" turns that cap into MiB for the message.
QCoro::Task<ImageAnswer> fetchImage(QString url)
{
    http_transport::Request request;
    request.url = imageRequestUrl(url);
    request.transferTimeoutMs = kImageTimeoutMs;
    request.deadlineMs = g_imageDeadlineMs;
    request.maxBodyBytes = kMaxImageBytes;
    const http_transport::Functions *network = http_transport::functions();
    if (!network)
        throw NetworkError(QStringLiteral("The image could not be downloaded: no network library"));
    // A reply counts when the server answered, whatever its status; a failed
    // connection, a time-out or a broken answer does not.
    const http_transport::Reply reply = co_await network->send(std::move(request));
    // tooLarge is checked before answered, so an oversized reply reports the size limit rather
    // than a general error.
    if (reply.tooLarge)
        throw NetworkError(
            QStringLiteral("The image could not be downloaded: it is larger than %1 MiB")
                .arg(kMaxImageBytes >> 20));
    if (!reply.answered)
        throw NetworkError(
            QStringLiteral("The image could not be downloaded: %1").arg(reply.errorString));
    // The status is passed on unchecked; each caller decides whether it matters.
    co_return ImageAnswer{reply.httpStatus, reply.body};
}
} // namespace

int imageDeadlineMs()
{
    return g_imageDeadlineMs;
}

void setImageDeadlineMs(int ms)
{
    g_imageDeadlineMs = ms;
}

// Returns the body whatever the status, so the body of a 404 reply is returned as it came.
QCoro::Task<QByteArray> urlImageToByte(QString url)
{
    const ImageAnswer answer = co_await fetchImage(url);
    co_return answer.body;
}

QCoro::Task<QByteArray> downloadImage(QString url)
{
    // Only a 2xx reply whose bytes QImage can decode is accepted.
    const ImageAnswer answer = co_await fetchImage(url);
    if (answer.status < 200 || answer.status > 299)
        throw NetworkError(
            QStringLiteral("The image could not be downloaded: status %1").arg(answer.status));
    if (QImage::fromData(answer.body).isNull())
        throw FormatError(QStringLiteral("The downloaded file is not an image"));
    co_return answer.body;
}

QString imageFolder()
{
    // Made at the first picture, removed with what it still holds when the
    // program ends; one that could not be made is tried again at the next.
    static std::unique_ptr<QTemporaryDir> folder;
    // A folder that failed before is replaced by a fresh QTemporaryDir on this call.
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw FileError(QStringLiteral("The folder for pictures could not be made: %1")
                            .arg(folder->errorString()));
    // One removed meanwhile (old temporary files get cleared) is made again.
    if (!QDir().mkpath(folder->path()))
        throw FileError(
            QStringLiteral("The folder for pictures could not be made: %1").arg(folder->path()));
    return folder->path();
}

QCoro::Task<QString> urlToImage(QString url)
{
    const QByteArray bytes = co_await urlImageToByte(url);
    co_return writeImageFile(bytes);
}

// No text and empty text both give nullopt without touching the folder.
QCoro::Task<std::optional<QString>> base64ToImage(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        co_return std::nullopt;
    co_return writeImageFile(decodeBase64(*text));
}

// Wraps the synchronous backupFolder in a task, so its FileError reaches whoever awaits the task.
QCoro::Task<QString> createFolder()
{
    co_return backupFolder();
}

QString backupFolder()
{
#if defined(Q_OS_ANDROID)
    const QString base = QStringLiteral("/storage/emulated/0/Download");
#elif defined(Q_OS_IOS)
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
#endif
    // writableLocation returns an empty string when the platform has no such location.
    if (base.isEmpty())
        throw FileError(QStringLiteral("There is no downloads folder for the backup"));
    const QString path = base + QStringLiteral("/vantro_backup");
    // mkpath alone would succeed if the path already existed; the isDir check rejects a file that
    // sits at that path.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw FileError(QStringLiteral("The backup folder could not be made: %1").arg(path));
    return path;
}

QString nowText()
{
    // The locale is fixed to US English, so month names and the AM/PM marker do not follow the
    // device's language.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(QDateTime::currentDateTime(), QStringLiteral("MMMM d, yyyy h:mm AP"));
}

QString greeting()
{
    return greeting(QTime::currentTime());
}

QString greeting(QTime now)
{
    // Hours 0–11 give morning, 12–16 afternoon, and 17 onwards evening; 16:59 is still "Good
    // Afternoon".
    const int hour = now.hour();
    if (hour < 12)
        return QStringLiteral("Good Morning");
    if (hour > 16)
        return QStringLiteral("Good Evening");
    return QStringLiteral("Good Afternoon");
}

QString timeAgo(QString text)
{
    return timeAgo(text, QDateTime::currentDateTime());
}

QString timeAgo(QString text, QDateTime now)
{
    // Reads the layout "yyyy?MM?dd?HH?mm", with any characters at positions 4, 7, 10 and 13;
    // anything after the minutes, seconds included, is ignored.
    if (text.size() < 16)
        throw FormatError(QStringLiteral("Not a date and time: %1").arg(text));
    const QDate date(readDigits(text, 0, 4), readDigits(text, 5, 2), readDigits(text, 8, 2));
    const QTime time(readDigits(text, 11, 2), readDigits(text, 14, 2));
    // QDate and QTime reject out-of-range values such as month 13 or hour 25.
    if (!date.isValid() || !time.isValid())
        throw FormatError(QStringLiteral("Not a date and time: %1").arg(text));

    // The text is UTC; comparing instants applies the device's own offset
    // (minutes and sign included) through the zone that "now" carries.
    const qint64 seconds = QDateTime(date, time, QTimeZone::utc()).secsTo(now);
    // A time in the future gives "0 minute ago".
    if (seconds < 0)
        return ago(0, "minute");
    // Whole hours pick the unit: 90 minutes is 1 hour, giving "1 hour ago"; 200 hours gives
    // 200/168 = "1 week ago"; 800 hours gives 800/720 = "1 month ago".
    const qint64 hours = seconds / 3600;
    if (hours < 1)
        return ago(seconds / 60, "minute");
    if (hours < 24)
        return ago(hours, "hour");
    if (hours < 168)
        return ago(hours / 24, "day");
    if (hours < 720)
        return ago(hours / 168, "week");
    if (hours < 8760)
        return ago(hours / 720, "month"); // 8,640 to 8,759 hours: 12 months
    return ago(hours / 8760, "year");
}

} // namespace func_helper
