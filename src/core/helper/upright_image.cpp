/*
 * Decodes image bytes from an in-memory buffer with Qt's image reader, applying the orientation
 * tag and an optional decode size.
 */
#include "helper/upright_image.h"

#include <QBuffer>
#include <QImageReader>

namespace upright_image {

QImage decode(const QByteArray &bytes, QSize scaled)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

} // namespace upright_image
