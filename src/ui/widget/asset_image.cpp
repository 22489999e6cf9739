#include "widget/asset_image.h"

#include <QImageReader>

namespace asset_image {
QImage load(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace asset_image
