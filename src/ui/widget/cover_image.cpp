/*
 * Paints one image over the whole widget, either covering it or fitted whole, and optionally
 * clipped to a circle. m_scaled caches the image at the widget's device-pixel size. setImage,
 * setFitted and resizeEvent clear that cache, and paintEvent rebuilds it only while it is null, so
 * repeated paints at one size scale once.
 */
#include "widget/cover_image.h"

#include <QPainter>
#include <QPainterPath>

CoverImage::CoverImage(QWidget *parent)
    : QWidget(parent)
{
}

void CoverImage::setImage(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
}

void CoverImage::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void CoverImage::setFitted(bool fitted)
{
    // An unchanged setting keeps the cached pixmap.
    if (fitted == m_fitted)
        return;
    m_fitted = fitted;
    m_scaled = QPixmap();
    update();
}

void CoverImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scaled = QPixmap();
}

void CoverImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // Scaling in device pixels keeps the picture sharp at high ratios; setDevicePixelRatio then
    // draws it at widget size.
    const QSize target = size() * dpr;
    if (m_scaled.isNull() && m_fitted) {
        // The whole picture, centred on the colour of its corner.
        QImage box(target, QImage::Format_ARGB32_Premultiplied);
        // The margins beside the fitted picture take its top-left pixel's colour.
        box.fill(m_image.pixelColor(0, 0));
        const QImage whole = m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter(&box).drawImage((target.width() - whole.width()) / 2,
                                 (target.height() - whole.height()) / 2, whole);
        m_scaled = QPixmap::fromImage(box);
        m_scaled.setDevicePixelRatio(dpr);
    } else if (m_scaled.isNull()) {
        // Scale once per size: fill the box, then crop the overflow evenly.
        const QImage filled =
            m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Example: a 400×200 image in a 100×100 box at ratio 1 scales to 200×100, and the crop
        // starts at x 50, keeping the middle.
        const QRect crop((filled.width() - target.width()) / 2,
                         (filled.height() - target.height()) / 2, target.width(), target.height());
        m_scaled = QPixmap::fromImage(filled.copy(crop));
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is applied at paint time, not cached, so setCircular needs no rescale.
    if (m_circular) {
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        p.setClipPath(clip);
    }
    p.drawPixmap(0, 0, m_scaled);
}
