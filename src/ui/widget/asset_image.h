#pragma once

#include <QImage>
#include <QString>

namespace asset_image {
// Reads one of our own pictures in its known format. Naming the format and
// turning off detection keeps Qt from loading every image plugin to probe
// the file, which made the first screen slow to appear.
QImage load(const QString &path, const char *format);
} // namespace asset_image
