#include "widget/asset_image.h"

#include <QImageReader>
#include <QResource>

namespace asset_image {
QImage load(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage loadPixels(const QString &path, QSize size)
{
    const QByteArray pixels = QResource(path).uncompressedData();
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    if (size.isEmpty() || pixels.size() != rowBytes * size.height())
        return {};
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                  rowBytes, QImage::Format_ARGB32_Premultiplied)
        .copy();
}
} // namespace asset_image

const QImage &asset_image::placeholder()
{
    static const QImage image = load(QStringLiteral(":/assets/images/placeholder.jpg"), "jpeg");
    return image;
}
