#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A picture that covers its box: scaled to fill and cropped, optionally
// clipped to a circle. A picture that only stands in for one (a placeholder)
// may instead be fitted whole, centred on its own corner colour: covering a
// wide box would blow a small part of it up.
class CoverImage : public QWidget
{
    Q_OBJECT
public:
    explicit CoverImage(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setCircular(bool circular);
    void setFitted(bool fitted);
    bool isFitted() const { return m_fitted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled;
    bool m_circular = false;
    bool m_fitted = false;
};
