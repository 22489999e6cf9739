#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures decoded the way they were taken. A phone stores a portrait on its
// side with an orientation tag that turns it; Qt's own decoding leaves the
// tag aside and shows the photo sideways.
namespace upright_image {

// The picture, its pixels turned by its orientation tag; null when the bytes
// are no picture Qt reads. With `scaled`, decoded at that size, its sides
// counted as stored (before the turn).
QImage decode(const QByteArray &bytes, QSize scaled = QSize());

} // namespace upright_image
