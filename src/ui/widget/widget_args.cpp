#include "widget/widget_args.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsProxyWidget>
#include <QPointer>
#include <QWidget>

QString WidgetArgs::InputDecoration::styleSheet() const
{
    // A hairline is drawn one device pixel wide.
    const int width = borderWidth <= 0 ? 1 : int(borderWidth);
    return QStringLiteral("color: %1; border: %2px solid %3; border-radius: %4px; padding: %5;")
        .arg(theme_style::css(labelColor))
        .arg(width)
        .arg(theme_style::css(enabledBorderColor))
        .arg(borderRadius)
        .arg(isDense ? QStringLiteral("4px 8px") : QStringLiteral("12px"));
}

QString WidgetArgs::BoxDecoration::styleSheet(const QString &objectName) const
{
    return QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
        .arg(objectName, theme_style::css(color))
        .arg(borderRadius);
}

namespace {

// A graphics effect does not draw right inside a scaled window (a widget in a
// graphics proxy): the card came out clipped, its figure and the cards after
// it missing. The shadow is switched off there, checked whenever the card shows.
class ShadowSwitch : public QObject
{
public:
    ShadowSwitch(QWidget *widget, QGraphicsEffect *effect)
        : QObject(widget)
        , m_effect(effect)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_effect) {
            auto *widget = static_cast<QWidget *>(watched);
            m_effect->setEnabled(widget->window()->graphicsProxyWidget() == nullptr);
        }
        return false;
    }

private:
    QPointer<QGraphicsEffect> m_effect;
};

} // namespace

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
        new ShadowSwitch(widget, effect);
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
    // A soft shadow close under the panel: a far offset showed as a grey
    // block beside and below it wherever the page cut it off.
    return {color, 4, Shadow{theme_style::color(theme_style::Role::CardShadow), QPointF(0, 2), 8}};
}
