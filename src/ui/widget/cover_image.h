#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A picture that covers its box: scaled to fill and cropped, optionally
// clipped to a circle.
class CoverImage : public QWidget
{
    Q_OBJECT
public:
    explicit CoverImage(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setCircular(bool circular);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled;
    bool m_circular = false;
};
