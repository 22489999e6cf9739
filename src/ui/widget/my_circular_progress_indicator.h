#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// An indeterminate progress ring in the theme's primary colour, centred in
// its space. It animates only while it is visible.
class MyCircularProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit MyCircularProgressIndicator(QWidget *parent = nullptr);

    // The ring's colour; by default the palette's highlight (the primary colour).
    void setColor(const QColor &color);
    QColor color() const;
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QBasicTimer m_timer;
    QColor m_color;
    int m_step = 0;
};
