#include "constants/theme_style.h"

#include "controllers/theme_provider.h"

#include <QWidget>

#include <cmath>

namespace theme_style {

QColor color(Role role, bool dark)
{
    switch (role) {
    case Role::DisabledFill:
        return dark ? QColor(0xFF1F1F1F) : QColor(0xFFE0E0E0);
    case Role::DisabledInk:
        return dark ? QColor(0xFF616161) : QColor(0xFF9E9E9E);
    case Role::FieldError:
        return QColor(0xFFD32F2F); // red 700
    case Role::TextSelection:
        return QColor(0xFF90CAF9); // blue 200
    case Role::Link:
        return QColor(0xFF1565C0); // blue 800: reads on white (blue accent did not)
    case Role::FocusRing:
        return QColor(0x66FFFFFF);
    case Role::FocusBorder:
        return QColor(255, 255, 255, 150);
    case Role::SideBarText:
        return QColor(0xFFEEEEEE); // grey 200
    case Role::ScrollHandle:
        return QColor(255, 255, 255, 90);
    case Role::Outline:
        return QColor(0xFF757575); // grey 600: its caption reads on white
    case Role::Panel:
        return QColor(0xFFFFFFFF);
    case Role::PictureArea:
        return QColor(0xFFEEEEEE); // grey 200
    case Role::StockGood:
        return dark ? QColor(0xFFFFFFFF) : QColor(0xFF1B5E20); // white, green 900
    case Role::CardShadow:
        return QColor(0x20, 0x20, 0x20, 0x0C); // grey 32 at opacity 0.05
    case Role::ErrorBackground:
        return dark ? QColor(0xFFB71C1C) : QColor(0xFFD32F2F);
    case Role::Card:
        return dark ? QColor(0xFF303030) : QColor(0xFFFFFFFF);
    case Role::OwnBubble:
        return QColor(0xFF2E7D32); // green 800: its white text reads (green 700 did not)
    case Role::OtherBubble:
        return QColor(0xFF1976D2); // blue 700
    case Role::ChatDateLine:
    case Role::ChatAvatar:
        return QColor(0xFF616161); // grey 700: its white text reads (grey 500 did not)
    case Role::Warning:
        // red 200 on the dark cards (plain red read poorly there); the error colour
        return dark ? QColor(0xFFEF9A9A) : QColor(0xFFD32F2F);
    case Role::DueFieldText:
        return QColor(0xFFB71C1C); // red 900: reads on red 100 (the error red did not)
    case Role::AlertChip:
        return dark ? QColor(0xFFFFFFFF) : QColor(0xFFFFEBEE); // red 50
    case Role::StockChip:
        return dark ? QColor(0xFFFFFFFF) : QColor(0xFFEDEEF5);
    case Role::Paper:
        return QColor(0xFFFFFFFF);
    case Role::PaperText:
    case Role::FieldText:
        return QColor(0xFF000000);
    case Role::PaperMutedText:
        return QColor(0, 0, 0, 138); // black at 54 %: reads on white (45 % did not)
    case Role::TableText:
    case Role::StatusOpen:
    case Role::FieldCaption:
        return QColor(0xFF616161); // grey 700
    case Role::TableHeading:
    case Role::Field:
        return QColor(0xFFEEEEEE); // grey 200
    case Role::StatusDone:
        return QColor(0xFF4CAF50); // green
    case Role::ChartSales:
    case Role::ChipCount:
        return QColor(0xFF2196F3); // blue
    case Role::ChartProfit:
    case Role::ChipGood:
        return QColor(0xFF4CAF50); // green
    case Role::ChipDue:
        return QColor(0xFFF44336); // red
    case Role::Badge:
        return QColor(0xFFD32F2F); // red 700: its white count reads on it
    case Role::InvoiceDue:
        return dark ? QColor(0xFFB71C1C) : QColor(0xFFFF5722); // red 900, deep orange
    case Role::InvoicePaid:
        return dark ? QColor(0xFF1B5E20) : QColor(0xFF4CAF50); // green 900, green
    case Role::DueChip:
    case Role::DueField:
        return QColor(0xFFFFCDD2); // red 100
    case Role::Gain:
        return dark ? QColor(0xFF4CAF50) : QColor(0xFF1B5E20); // green, green 900
    case Role::SaleCell:
        return QColor(0xFF212121);
    case Role::StepDown:
        return QColor(0xFFF44336); // red
    case Role::StepUp:
        return QColor(0xFF1B5E20); // green 900
    case Role::PaidInFull:
        return QColor(0xFF4CAF50); // green
    }
    return {};
}

QColor color(const ThemeData &theme, Role role)
{
    // In light mode an error's bar takes the theme's own error colour.
    if ((role == Role::ErrorBackground || role == Role::Warning) && !theme.dark)
        return theme.errorColor;
    if (role == Role::StockChip && !theme.dark)
        return theme.backgroundColor;
    if (role == Role::InvoiceDue && !theme.dark)
        return theme.secondaryColor;
    return color(role, theme.dark);
}

QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QColor readableInk(const QColor &ground)
{
    // Relative luminance as WCAG defines it; white and black meet at about 0.18.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * channel(ground.redF()) + 0.7152 * channel(ground.greenF()) +
                             0.0722 * channel(ground.blueF());
    return luminance > 0.179 ? color(Role::PaperText) : color(Role::Paper);
}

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
