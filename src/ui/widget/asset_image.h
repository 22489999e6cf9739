#pragma once

#include <QImage>
#include <QString>

namespace asset_image {
// Reads one of our own pictures in its known format. Naming the format and
// turning off detection keeps Qt from loading every image plugin to probe
// the file, which made the first screen slow to appear.
QImage load(const QString &path, const char *format);
// Reads raw premultiplied 32-bit pixels of the given size (row after row, no
// header): no decoder at all, so not even the plugin directory is read. A
// null image when the file is missing or of another size.
QImage loadPixels(const QString &path, QSize size);

// "assets/images/placeholder.jpg": what a record without a picture shows.
const QImage &placeholder();

// The entry screen's logo: logo.png fitted into 200 x 120, kept as pixels.
inline const QString kEntryLogoPath = QStringLiteral(":/assets/images/logo_entry.argb32");
inline constexpr QSize kEntryLogoSize{120, 120};
} // namespace asset_image
