#include "helper/picked_picture.h"

#include "helper/func_helper.h"
#include "helper/upright_image.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QTemporaryDir>
#include <QThread>
#include <QtMath>

#include <QCoro/QCoroFuture>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace picked_picture {

namespace {

// The smallest power of two that divides the picture's sides to within
// kMaxPixels: halves, quarters and eighths are what a JPEG decodes cheaply.
int reductionFor(QSize size)
{
    int k = 1;
    while (k < 64 &&
           qint64((size.width() + k - 1) / k) * ((size.height() + k - 1) / k) > kMaxPixels)
        k *= 2;
    return k;
}

// A PNG too large for Qt, read one row at a time and averaged over blocks of
// k by k pixels, so that only the reduced picture is ever held. libpng
// reports errors by longjmp: read() keeps everything it touches in members,
// and the jump lands in readReduced(), whose locals it does not skip.
struct PngReducer
{
    const QByteArray &bytes;
    int k;
    png_structp png = nullptr;
    png_infop info = nullptr;
    qsizetype offset = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    std::vector<png_byte> row;
    std::vector<quint64> sums; // premultiplied r, g, b and alpha per block
    QImage out;

    PngReducer(const QByteArray &b, int factor)
        : bytes(b)
        , k(factor)
    {
    }
    ~PngReducer() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

    static void readData(png_structp png, png_bytep data, png_size_t length)
    {
        auto *self = static_cast<PngReducer *>(png_get_io_ptr(png));
        if (qsizetype(length) > self->bytes.size() - self->offset)
            png_error(png, "truncated");
        memcpy(data, self->bytes.constData() + self->offset, length);
        self->offset += qsizetype(length);
    }
    static void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void ignoreWarning(png_structp, png_const_charp) {}

    void read()
    {
        png_set_read_fn(png, this, &PngReducer::readData);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        // An interlaced picture comes in seven passes over the whole of it.
        if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
            return;
        const int colorType = png_get_color_type(png, info);
        alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
            return;
        const int outWidth = int((width + k - 1) / k);
        const int outHeight = int((height + k - 1) / k);
        out = QImage(outWidth, outHeight,
                     alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (out.isNull())
            return;
        row.resize(png_size_t(width) * 4);
        sums.assign(size_t(outWidth) * 4, 0);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            for (png_uint_32 x = 0; x < width; ++x) {
                const png_byte *p = row.data() + size_t(x) * 4;
                quint64 *s = sums.data() + size_t(x / k) * 4;
                s[0] += quint64(p[0]) * p[3];
                s[1] += quint64(p[1]) * p[3];
                s[2] += quint64(p[2]) * p[3];
                s[3] += p[3];
            }
            if ((y + 1) % k == 0 || y + 1 == height)
                writeRow(int(y / k), int(y % k) + 1);
        }
    }

    void writeRow(int outY, int rows)
    {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(outY));
        for (int x = 0; x < out.width(); ++x) {
            const int columns = qMin<int>(k, int(width) - x * k);
            const quint64 count = quint64(columns) * rows;
            quint64 *s = sums.data() + size_t(x) * 4;
            // The colour sums are premultiplied by alpha (0..255).
            const auto channel = [count](quint64 sum) { return int(sum / (count * 255)); };
            line[x] = qRgba(channel(s[0]), channel(s[1]), channel(s[2]), int(s[3] / count));
            std::fill(s, s + 4, 0);
        }
    }
};

QImage readReduced(const QByteArray &bytes, int k)
{
    PngReducer reducer(bytes, k);
    reducer.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngReducer::fail,
                                         &PngReducer::ignoreWarning);
    if (!reducer.png)
        return QImage();
    reducer.info = png_create_info_struct(reducer.png);
    if (!reducer.info)
        return QImage();
    // Beyond Qt's own limit, yet no side larger than the format's.
    png_set_user_limits(reducer.png, 1u << 20, 1u << 20);
    if (setjmp(png_jmpbuf(reducer.png)))
        return QImage(); // broken or truncated
    reducer.read();
    return reducer.out;
}

// A picture that Qt does not show at its size, decoded smaller.
QImage decodeReduced(const QByteArray &bytes, QSize size, const QByteArray &format)
{
    const int k = reductionFor(size);
    if (format == "png")
        return readReduced(bytes, k);
    if (format != "jpeg")
        return QImage();
    // A JPEG scales while it decodes: only the reduced picture is held. The
    // scaled size counts the sides as stored, before the photo is turned.
    return upright_image::decode(bytes,
                                 QSize((size.width() + k - 1) / k, (size.height() + k - 1) / k));
}

QByteArray encode(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.hasAlphaChannel())
        image.save(&buffer, "PNG");
    else
        image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The picture encoded again, smaller until the download takes it.
Picked encodeWithin(QImage image)
{
    for (int attempt = 0; attempt < 8 && !image.isNull(); ++attempt) {
        const QByteArray bytes = encode(image);
        if (bytes.isEmpty())
            break;
        if (bytes.size() <= func_helper::kMaxImageBytes)
            return {bytes, {}};
        const double factor =
            qSqrt(double(func_helper::kMaxImageBytes) / double(bytes.size())) * 0.9;
        image = image.scaled(qMax(1, int(image.width() * factor)),
                             qMax(1, int(image.height() * factor)), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    return {{}, kTooLarge};
}

} // namespace

Picked fit(QByteArray bytes)
{
    if (bytes.isEmpty())
        return {{}, kNotAPicture};
    // Decoded as every screen decodes it.
    const QImage shown = upright_image::decode(bytes);
    if (!shown.isNull()) {
        if (bytes.size() <= func_helper::kMaxImageBytes)
            return {bytes, {}};
        return encodeWithin(shown);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const QByteArray format = reader.format();
    if (!size.isValid() || size.isEmpty())
        return {{}, kNotAPicture};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPickedPixels)
        return {{}, kTooLarge};
    const QImage reduced = decodeReduced(bytes, size, format);
    if (!reduced.isNull())
        return encodeWithin(reduced);
    // A picture of a kind that cannot be read smaller, or a broken one.
    return {{}, pixels > kMaxPixels ? kTooLarge : kNotAPicture};
}

Picked fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, kUnreadable};
    return fit(file.readAll());
}

QCoro::Task<Picked> read(QString path)
{
    auto result = std::make_shared<Picked>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    std::unique_ptr<QThread> thread(QThread::create([path, result, promise] {
        *result = fromFile(path);
        promise->finish();
    }));
    thread->start();
    co_await finished;
    thread->wait();
    co_return *result;
}

UploadFile::UploadFile(QString path)
    : m_path(std::move(path))
{
}

UploadFile::~UploadFile()
{
    QFile::remove(m_path);
}

QCoro::Task<std::shared_ptr<UploadFile>> UploadFile::write(std::optional<QByteArray> bytes)
{
    if (!bytes || bytes->isEmpty())
        co_return std::shared_ptr<UploadFile>();
    // A folder of the program's own, not one of the user's: it goes with the
    // object, and with the failed writing below.
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        qWarning("No folder for the picked picture's upload: %s",
                 qPrintable(folder->errorString()));
        co_return std::shared_ptr<UploadFile>();
    }
    // The name the service has always been sent.
    const QString path =
        folder->filePath(QString::number(QDateTime::currentMSecsSinceEpoch()) + ".jpg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(*bytes) != bytes->size() || !file.flush()) {
        qWarning("The picked picture could not be written for its upload: %s",
                 qPrintable(file.errorString()));
        co_return std::shared_ptr<UploadFile>();
    }
    file.close();
    auto upload = std::make_shared<UploadFile>(path);
    upload->m_folder = std::move(folder);
    co_return upload;
}

} // namespace picked_picture
