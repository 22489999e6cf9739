#include "picture_files.h"

#include "helper/func_helper.h"
#include "service_double.h"
#include "test_env.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace vantro_test {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) {}

using FillRow = void (*)(std::vector<png_byte> &row, int width);

// libpng reports errors by longjmp: everything the writing touches lives in
// this object, whose address the jump leaves alone.
struct PngWriter
{
    QByteArray bytes;
    std::vector<png_byte> row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);

    ~PngWriter() { png_destroy_write_struct(&png, &info); }

    void write(int width, int height, int level, FillRow fillRow, int rows)
    {
        row.resize(size_t(width) * 3);
        png_set_write_fn(png, &bytes, &appendBytes, &flushNothing);
        png_set_compression_level(png, level);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            if (y == rows) {
                png_write_flush(png);
                return;
            }
            fillRow(row, width);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
};

// Rows of RGB pixels written by libpng at the compression level; with `rows`
// set only that many, and the file ends there.
QByteArray writePng(int width, int height, int level, FillRow fillRow, int rows = -1)
{
    PngWriter writer;
    if (setjmp(png_jmpbuf(writer.png)))
        return {};
    writer.write(width, height, level, fillRow, rows);
    return writer.bytes;
}

void halvesRow(std::vector<png_byte> &row, int width)
{
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        row[size_t(x) * 3] = left ? 255 : 0;
        row[size_t(x) * 3 + 1] = 0;
        row[size_t(x) * 3 + 2] = left ? 0 : 255;
    }
}

void noiseRow(std::vector<png_byte> &row, int)
{
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(row.data()),
                                          qsizetype(row.size() / 4));
}

} // namespace

QByteArray pngHeader(int width, int height)
{
    return writePng(width, height, 1, &noiseRow, 2);
}

QByteArray halvesPng(int width, int height)
{
    return writePng(width, height, 1, &halvesRow);
}

QByteArray halvesJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QByteArray quartersJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    const int left = width / 2;
    const int top = height / 2;
    painter.fillRect(0, 0, left, top, Qt::red);
    painter.fillRect(left, 0, width - left, top, Qt::green);
    painter.fillRect(0, top, left, height - top, Qt::blue);
    painter.fillRect(left, top, width - left, height - top, Qt::white);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QString quarters(const QImage &image)
{
    QString seen;
    for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
        const QColor c = image.pixelColor(image.width() * at.x() / 4, image.height() * at.y() / 4);
        const auto on = [](int channel) { return channel > 160; };
        const auto is = [&](bool r, bool g, bool b) {
            return on(c.red()) == r && on(c.green()) == g && on(c.blue()) == b;
        };
        seen += is(1, 0, 0) ? 'r' : is(0, 1, 0) ? 'g' : is(0, 0, 1) ? 'b' : is(1, 1, 1) ? 'w' : '?';
    }
    return seen;
}

QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // A big-endian TIFF header and one directory of one entry: the
    // orientation, a SHORT held in the entry's own value field.
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08"
                    "\0\x01"
                    "\x01\x12\0\x03\0\0\0\x01\0\0\0\0"
                    "\0\0\0\0",
                    32);
    exif[25] = char(orientation);
    QByteArray segment("\xff\xe1\0\0", 4);
    qToBigEndian(quint16(exif.size() + 2), segment.data() + 2);
    // After the start of image marker.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

QByteArray noisePng(int width, int height)
{
    return writePng(width, height, 0, &noiseRow);
}

QByteArray bmpHeader(int width, int height)
{
    QByteArray bytes(54, '\0');
    const auto put32 = [&bytes](int at, quint32 value) {
        qToLittleEndian(value, bytes.data() + at);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + quint32(width) * quint32(height) * 3);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    qToLittleEndian(quint16(1), bytes.data() + 26);
    qToLittleEndian(quint16(24), bytes.data() + 28);
    return bytes;
}

QByteArray truncatedPng()
{
    const QByteArray whole = noisePng(64, 64);
    return whole.left(whole.size() / 2);
}

QString writeBytes(const QString &name, const QByteArray &bytes)
{
    // Never the working folder: a test run would leave its pictures there.
    if (homePath().isEmpty())
        qFatal("writeBytes needs the test's home folder (VANTRO_TEST_MAIN)");
    const QString path = QDir(homePath()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QStringList documentsPictures()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

QStringList sendingPictures()
{
    return QDir(func_helper::imageFolder())
        .entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

QStringList picturesLeft()
{
    return sendingPictures() + documentsPictures();
}

void removeSendingPictures()
{
    const QDir folder(func_helper::imageFolder());
    for (const QString &name : sendingPictures())
        QFile::remove(folder.filePath(name));
}

std::shared_ptr<PicturesInFlight> watchPicturesInFlight(ServiceDouble &service)
{
    auto seen = std::make_shared<PicturesInFlight>();
    service.faultFor = [seen](const ServiceDouble::Request &request) {
        const QStringList sending = sendingPictures();
        for (const ServiceDouble::Part &part : request.parts) {
            if (!part.fileName.isEmpty() && sending.contains(part.fileName))
                seen->inSendingFolder.append(part.name);
        }
        seen->inDocuments.append(documentsPictures());
        return ServiceDouble::Fault::None;
    };
    return seen;
}

} // namespace vantro_test
