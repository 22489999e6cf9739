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
    const QSize target = size() * dpr;
    if (m_scaled.isNull()) {
        // Scale once per size: fill the box, then crop the overflow evenly.
        const QImage filled =
            m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((filled.width() - target.width()) / 2,
                         (filled.height() - target.height()) / 2, target.width(), target.height());
        m_scaled = QPixmap::fromImage(filled.copy(crop));
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_circular) {
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        p.setClipPath(clip);
    }
    p.drawPixmap(0, 0, m_scaled);
}
