#pragma once

#include <QColor>
#include <QPushButton>

// A push button drawn flat in two colours: a filled rounded box with its
// text (or, with an outline colour, an outlined box on a clear fill), a
// lighter fill under the mouse and a border while it has the focus.
// It paints itself, so a page of them needs no style sheet (the first style
// sheet of a run costs the first frame milliseconds).
class FlatButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kPadding = 10;
    static constexpr int kRadius = 4;
    static constexpr int kFocusWidth = 2;

    explicit FlatButton(const QString &text, QWidget *parent = nullptr);

    void setColors(const QColor &fill, const QColor &ink, const QColor &focusBorder,
                   const QColor &outline = QColor());
    QColor fill() const { return m_fill; }
    QColor ink() const { return m_ink; }
    QColor outline() const { return m_outline; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_fill{Qt::lightGray};
    QColor m_ink{Qt::black};
    QColor m_focusBorder{Qt::blue};
    QColor m_outline;
};
