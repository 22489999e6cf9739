#include "widget/widget_args.h"

#include "controllers/theme_provider.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace {
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}
} // namespace

QString WidgetArgs::InputDecoration::styleSheet() const
{
    // A hairline is drawn one device pixel wide.
    const int width = borderWidth <= 0 ? 1 : int(borderWidth);
    return QStringLiteral("color: %1; border: %2px solid %3; border-radius: %4px; padding: %5;")
        .arg(rgba(labelColor))
        .arg(width)
        .arg(rgba(enabledBorderColor))
        .arg(borderRadius)
        .arg(isDense ? QStringLiteral("4px 8px") : QStringLiteral("12px"));
}

QString WidgetArgs::BoxDecoration::styleSheet(const QString &objectName) const
{
    return QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
        .arg(objectName, rgba(color))
        .arg(borderRadius);
}

void WidgetArgs::BoxDecoration::applyTo(QWidget *widget) const
{
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(styleSheet(widget->objectName()));
    if (shadow) {
        auto *effect = new QGraphicsDropShadowEffect(widget);
        effect->setColor(shadow->color);
        effect->setOffset(shadow->offset);
        effect->setBlurRadius(shadow->blurRadius);
        widget->setGraphicsEffect(effect);
    }
}

WidgetArgs::TextStyle WidgetArgs::mFormFieldStyle(const ThemeProvider &theme)
{
    const ThemeData &data = theme.getTheme();
    return {theme.getMode() ? data.mediumTitleColor : data.smallTitleColor};
}

WidgetArgs::InputDecoration WidgetArgs::mInputDecoration(const ThemeProvider &theme,
                                                         const QString &label)
{
    const ThemeData &data = theme.getTheme();
    InputDecoration decoration;
    decoration.labelText = label;
    decoration.labelColor = mFormFieldStyle(theme).color;
    decoration.enabledBorderColor = theme.getMode() ? data.primaryColor : data.primaryColorLight;
    return decoration;
}

WidgetArgs::BoxDecoration WidgetArgs::mDecoration(const ThemeProvider &theme)
{
    const ThemeData &data = theme.getTheme();
    return {theme.getMode() ? data.primaryColor : data.backgroundColor, 4, std::nullopt};
}

WidgetArgs::BoxDecoration WidgetArgs::mShadowDecoration(const QColor &color)
{
    // RGB 32, 32, 32 at opacity 0.05: alpha 12.
    return {color, 4, Shadow{QColor(0x20, 0x20, 0x20, 0x0C), QPointF(20, 30), 30}};
}
