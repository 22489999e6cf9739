#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a round thumb. Off, the track and
// the thumb's rim are drawn in a line colour that stands out from the ground
// the switch sits on (the window colour of the nearest widget that fills its
// background), the thumb filled with
// that ground; on, in the colours given. The thumb is rimmed in the track's
// colour, so that it shows where it overhangs the track. With the keyboard
// focus a ring in the ground's ink surrounds the whole switch.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    void setColors(const QColor &thumbOn, const QColor &trackOn, const QColor &thumbOff,
                   const QColor &trackOff);
    QSize sizeHint() const override;

    // Where the track and the thumb are drawn, in the switch's pixels.
    QRectF trackRect() const;
    QRectF thumbRect() const;
    // The colour the switch is drawn on.
    QColor groundColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_thumbOn{0xFF004D40}; // teal 900
    QColor m_trackOn{0xFFB2DFDB}; // teal 100
    // Unset: taken from the ground.
    QColor m_thumbOff;
    QColor m_trackOff;
};
