#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a round thumb.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    void setColors(const QColor &thumbOn, const QColor &trackOn, const QColor &thumbOff,
                   const QColor &trackOff);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_thumbOn{0xFF004D40};
    QColor m_trackOn{0xFFB2DFDB};
    QColor m_thumbOff{0xFFFAFAFA};
    QColor m_trackOff{0x61000000};
};
