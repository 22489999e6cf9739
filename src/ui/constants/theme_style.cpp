#include "constants/theme_style.h"

#include "controllers/theme_provider.h"

#include <QWidget>

namespace theme_style {

QColor pageColor(const ThemeData &theme)
{
    return theme.dark ? theme.primaryColorDark : kGrey100;
}

QColor pageTextColor(const ThemeData &theme)
{
    return theme.dark ? theme.mediumTitleColor : theme.smallTitleColor;
}

QPalette palette(const ThemeData &theme)
{
    QPalette p;
    const QColor text = pageTextColor(theme);
    const QColor base = theme.dark ? QColor(0xFF303030) : QColor(0xFFFFFFFF);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, pageColor(theme));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase,
                   theme.dark ? QColor(0xFF424242) : theme.backgroundColor);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, QColor(0xFF9E9E9E));
        p.setColor(group, QPalette::Button, theme.primaryColor);
        p.setColor(group, QPalette::ButtonText, theme.primaryColorLight);
        p.setColor(group, QPalette::Highlight, theme.primaryColor);
        p.setColor(group, QPalette::HighlightedText, theme.primaryColorLight);
        p.setColor(group, QPalette::Link, theme.dark ? theme.secondaryColor : theme.primaryColor);
        p.setColor(group, QPalette::ToolTipBase, QColor(0xE6616161));
        p.setColor(group, QPalette::ToolTipText, QColor(0xFFFFFFFF));
        p.setColor(group, QPalette::BrightText, theme.errorColor);
    }
    const QColor disabled = theme.dark ? QColor(0xFF757575) : QColor(0xFF9E9E9E);
    p.setColor(QPalette::Disabled, QPalette::Window, pageColor(theme));
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::Button,
               theme.dark ? QColor(0xFF424242) : QColor(0xFFE0E0E0));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void setFont(QWidget *widget, int pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

} // namespace theme_style
