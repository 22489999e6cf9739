/*
 * Turns a record's picture text into an image. An http or https address is downloaded through a
 * loader that can be replaced, and any other text is tried as base64. Each setPictureText clears
 * the label and bumps m_generation. For an address it also starts a coroutine, which drops its
 * result if the widget is gone or newer text has arrived. display keeps the unscaled image and
 * rescales it to the label on every resize.
 */
#include "widget/record_picture.h"

#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/upright_image.h"

#include <QPointer>
#include <QResizeEvent>

namespace record_picture {

namespace {
NetworkLoader &networkLoader()
{
    // This is a function-local static, so setNetworkLoader replaces this same object for every
    // later download.
    static NetworkLoader loader = [](QString url) { return func_helper::urlImageToByte(url); };
    return loader;
}
} // namespace

bool isAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty())
        return std::nullopt;
    // The first alphabet that decodes without error into bytes Qt reads as an image wins. Bytes
    // that decode but hold no picture fall through to the next alphabet.
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto decoded = QByteArray::fromBase64Encoding(
            latin, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !QImage::fromData(*decoded).isNull())
            return *decoded;
    }
    return std::nullopt;
}

QImage imageFromBase64(const QString &text)
{
    const std::optional<QByteArray> bytes = decodeBase64(text);
    return bytes ? upright_image::decode(*bytes) : QImage();
}

void setNetworkLoader(NetworkLoader loader)
{
    networkLoader() = std::move(loader);
}

QCoro::Task<std::optional<QByteArray>> download(QString address)
{
    try {
        QCoro::Task<QByteArray> reading = networkLoader()(address);
        const QByteArray bytes = co_await reading;
        if (QImage::fromData(bytes).isNull())
            co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception &) {
        co_return std::nullopt; // an address off the image host, or the host unreachable
    }
}

} // namespace record_picture

RecordPicture::RecordPicture(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void RecordPicture::setPictureText(const std::optional<QString> &text)
{
    // A download still running for the previous text finds a different generation when it ends and
    // discards its result.
    ++m_generation;
    m_loading = false;
    display(QImage());
    // Null, empty or whitespace-only text shows the placeholder, which is a null image by default
    // and then leaves the label clear.
    m_showsPlaceholder = !text || text->trimmed().isEmpty();
    if (m_showsPlaceholder) {
        display(m_placeholder);
        return;
    }
    if (record_picture::isAddress(*text)) {
        m_loading = true;
        fireAndForget(load(*text, m_generation), "record picture download");
        return;
    }
    display(record_picture::imageFromBase64(*text));
}

QCoro::Task<> RecordPicture::load(QString address, quint64 generation)
{
    QPointer<RecordPicture> self(this);
    QCoro::Task<std::optional<QByteArray>> downloading = record_picture::download(address);
    const std::optional<QByteArray> bytes = co_await downloading;
    // self is tested first, so m_generation is read only while the widget still exists.
    if (!self || generation != m_generation)
        co_return; // gone, or showing another picture by now
    m_loading = false;
    display(bytes ? upright_image::decode(*bytes) : QImage());
    emit loaded();
}

void RecordPicture::setPlaceholder(const QImage &image)
{
    m_placeholder = image;
    if (m_showsPlaceholder)
        display(m_placeholder);
}

void RecordPicture::display(const QImage &image)
{
    m_image = image;
    if (m_image.isNull()) {
        clear();
        return;
    }
    // Scaling always starts from the kept m_image, not the current pixmap, so repeated resizes do
    // not compound quality loss.
    setPixmap(
        QPixmap::fromImage(m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void RecordPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!m_image.isNull())
        display(m_image);
}
