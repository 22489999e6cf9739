/*
 * Keeps one picture saver for the run and routes save requests to it. save() checks each request,
 * then hands an image-host address to saveAddress() or decoded base64 bytes to saveBytes() of
 * current(). install() swaps the saver. While none is installed, current() falls back to a
 * function-local desktop saver whose calls all answer false.
 */
#include "widget/image_saver.h"

#include "helper/config.h"

#include <QUrl>

namespace {

std::unique_ptr<ImageSaver> &installed()
{
    static std::unique_ptr<ImageSaver> saver;
    return saver;
}

} // namespace

ImageSaver &ImageSaver::current()
{
    static DesktopImageSaver desktop;
    return installed() ? *installed() : desktop;
}

void ImageSaver::install(std::unique_ptr<ImageSaver> saver)
{
    installed() = std::move(saver);
}

bool ImageSaver::isImageHostAddress(const QString &address)
{
    // StrictMode makes a malformed address invalid instead of tolerated, so it fails the first
    // check below.
    const QUrl url(address, QUrl::StrictMode);
    const QUrl host(config::imageHost());
    if (!url.isValid() || url.host().isEmpty() || url.host() != host.host())
        return false;
    // Plain http passes only when config::isLoopbackHost accepts the host.
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && config::isLoopbackHost(url.host()));
}

QCoro::Task<bool> ImageSaver::save(QString file, bool isAddress)
{
    if (file.isEmpty())
        co_return false;
    if (isAddress) {
        if (!isImageHostAddress(file))
            co_return false;
        const bool saved = co_await current().saveAddress(file);
        co_return saved;
    }
    // A local purchase holds the picture itself: never handed over as an address.
    const auto decoded =
        QByteArray::fromBase64Encoding(file.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any character outside base64 aborts the decoding, and an empty result fails as well. So text
    // that is not base64 saves nothing, e.g. an address passed with isAddress false, whose ':' is
    // not a base64 character.
    if (!decoded || decoded.decoded.isEmpty())
        co_return false;
    const bool saved = co_await current().saveBytes(decoded.decoded);
    co_return saved;
}

QCoro::Task<bool> DesktopImageSaver::saveAddress(QString)
{
    co_return false;
}

QCoro::Task<bool> DesktopImageSaver::saveBytes(QByteArray)
{
    co_return false;
}
