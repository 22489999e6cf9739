#pragma once

#include <QFrame>

#include <functional>

// A card of a grid that opens something when tapped: a click, Enter or a
// plain Space while it has the focus (a held key opens once), or the press
// action of a screen reader. Its
// background is the card colour of the theme with rounded corners.
class TapCard : public QFrame
{
    Q_OBJECT
public:
    explicit TapCard(QWidget *parent = nullptr);

    // What a tap opens; assistive technology gets it as the press action.
    void setOnTap(std::function<void()> onTap);
    void setColors(const QColor &fill, int radius);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};
