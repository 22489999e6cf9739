#pragma once

#include <QLabel>

class QPainter;

// A short text on a rounded coloured ground: a status chip ("Due", "Paid",
// "9 pcs left") or a count badge. Its ink is chosen against its fill: the
// preferred ink when it stands at least theme_style::kMinContrast from the
// fill, black or white otherwise, so a chip reads in either theme.
class Chip : public QLabel
{
    Q_OBJECT
public:
    enum class Shape {
        Pill,  // a rounded chip as wide as its text
        Count, // a round badge (a count), at least as wide as it is high
    };

    explicit Chip(const QString &objectName, QWidget *parent = nullptr, Shape shape = Shape::Pill,
                  int pixelSize = 12, int weight = 600);

    // The ground, and the ink the chip would rather have (none: black or white).
    void setColors(const QColor &fill, const QColor &preferredInk = QColor());
    QColor fill() const { return m_fill; }
    QColor ink() const { return m_ink; }

    // Draws a chip of the same look into `rect` (for item delegates).
    static void paint(QPainter &painter, const QRect &rect, const QString &text, const QColor &fill,
                      const QColor &preferredInk = QColor());

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    Shape m_shape;
    QColor m_fill;
    QColor m_ink;
    int m_styledHeight = -1;
};
