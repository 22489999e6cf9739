#pragma once

#include "widget/app_icons.h"

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

// One entry of the side bar: a rounded surface with an icon and a text whose
// colour changes animate.
class SideBarEntry : public QAbstractButton
{
    Q_OBJECT
public:
    SideBarEntry(const QString &text, app_icons::Role icon, const QString &route,
                 QWidget *parent = nullptr);

    const QString &route() const { return m_route; }
    // The colour the surface shows (or is moving to).
    QColor surfaceColor() const { return m_target; }
    void setSurfaceColor(const QColor &color);
    void setHoverColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animateTo(const QColor &color);

    QString m_route;
    QIcon m_icon;
    QColor m_target;
    QColor m_hover;
    QColor m_shown;
    QVariantAnimation *m_animation;
};
