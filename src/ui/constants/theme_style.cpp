#include "constants/theme_style.h"

#include "controllers/theme_provider.h"

#include <QWidget>

#include <algorithm>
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
        // blue 800 reads on white (blue accent did not); blue 200 on black and grey 900
        return dark ? QColor(0xFF90CAF9) : QColor(0xFF1565C0);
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
    case Role::DialogPanel:
        return dark ? QColor(0xFF424242) : QColor(0xFFFFFFFF); // grey 800 above the cards
    case Role::DialogText:
        return dark ? QColor(0xFFFFFFFF) : QColor(0xFF000000);
    case Role::DialogMutedText:
        return dark ? QColor(0xFFE0E0E0) : QColor(0xFF616161); // grey 300, grey 700
    case Role::DialogBorder:
        return dark ? QColor(0xFF616161) : QColor(0xFFBDBDBD); // grey 700, grey 400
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
        return QColor(0xFF616161); // grey 700: its white day reads on it
    case Role::ChatAvatar:
        return QColor(0xFF616161); // grey 700: its white text reads (grey 500 did not)
    case Role::Warning:
        // red 200 on the dark cards (plain red read poorly there); the error colour
        return dark ? QColor(0xFFEF9A9A) : QColor(0xFFD32F2F);
    case Role::DueFieldText:
        return QColor(0xFFB71C1C); // red 900: reads on red 100 (the error red did not)
    case Role::AlertChip:
        return dark ? QColor(0xFFFFFFFF) : QColor(0xFFFFEBEE); // red 50
    case Role::AlertInk:
        return QColor(0xFFC62828); // red 800: the error red read 4.4:1 on red 50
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
        return QColor(0xFF2196F3); // blue
    case Role::ChartProfit:
        return QColor(0xFF4CAF50); // green
    // Chips carry white text: the deeper shades hold it at 4.5:1 or more.
    case Role::ChipCount:
        return QColor(0xFF1565C0); // blue 800
    case Role::ChipGood:
        return QColor(0xFF2E7D32); // green 800
    case Role::ChipDue:
        return QColor(0xFFC62828); // red 800
    case Role::Badge:
        return QColor(0xFFD32F2F); // red 700: its white count reads on it
    case Role::UnreadBadge:
        // Teal accent, blue 800: 3:1 or more from the card they mark, the ink
        // of the "1" chosen by contrast (no fill under white text stands 3:1
        // from the dark card).
        return dark ? QColor(0xFF64FFDA) : QColor(0xFF1565C0);
    case Role::NeutralChip:
        return dark ? QColor(0xFF616161) : QColor(0xFFEDEEF5);
    case Role::DueChip:
        return dark ? QColor(0xFFB71C1C) : QColor(0xFFFFCDD2); // red 900, red 100
    case Role::DueInk:
        return dark ? QColor(0xFFFFFFFF)
                    : QColor(0xFFB71C1C); // the error red read 3.5:1 on red 100
    case Role::DueField:
        return QColor(0xFFFFCDD2); // red 100
    case Role::Gain:
        return dark ? QColor(0xFF4CAF50) : QColor(0xFF1B5E20); // green, green 900
    case Role::SaleCell:
        return QColor(0xFF212121);
    case Role::StepDown:
        return QColor(0xFFF44336); // red
    case Role::StepUp:
        // green 900 read at 2:1 on the dark cells; green reads at 5.8:1 there
        return dark ? QColor(0xFF4CAF50) : QColor(0xFF1B5E20);
    case Role::PaidInFull:
        return QColor(0xFF4CAF50); // green
    case Role::TileIcon:
        // the dark primary colour is grey 900, which vanished on the grey 850 card
        return dark ? QColor(0xFF64FFDA) : QColor(0xFF1565C0); // teal accent, blue 800
    case Role::ErrorText:
        // red 700 on black read at 4.2:1; red 300 reads at 7:1
        return dark ? QColor(0xFFE57373) : QColor(0xFFD32F2F);
    case Role::Action:
        // blue 800 under white ink; blue 200 under black ink on the dark pages
        return dark ? QColor(0xFF90CAF9) : QColor(0xFF1565C0);
    case Role::Danger:
        // red 700 under white ink; red 200 under black ink on the dark pages
        return dark ? QColor(0xFFEF9A9A) : QColor(0xFFD32F2F);
    case Role::ControlLine:
        return dark ? QColor(0xFFBDBDBD) : QColor(0xFF757575); // grey 400, grey 600
    case Role::FieldEdge:
        // stands apart from grey 100 and white; in dark mode the field's own
        // light ground marks it
        return QColor(0xFF757575);
    case Role::ScrollBar:
        return dark ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 90);
    }
    return {};
}

namespace {
// The focus rule's body for a button with that fill. The ring takes the focus
// colour where it shows on the fill; where it does not (the light fills of
// the dark theme), an ink ring would vanish on the page, so a thin focus line
// goes round the button with the ground showing between it and the fill: the
// line reads on the page, the gap against the fill. Four pixels in all, so
// the fill keeps its height and the corners their radius.
QString focusRing(const QColor &focus, const QColor &fill, int padding)
{
    if (contrast(focus, fill) >= 3)
        return QStringLiteral("border-color: %1;").arg(css(focus));
    return QStringLiteral("border: 4px double %1; background-clip: padding;"
                          " padding: 0px %2px;")
        .arg(css(focus))
        .arg(padding - 2);
}

// The rules of a filled button of one kind; `ground` narrows them to the
// buttons that stand on that ground (see buttonRules). Every kind shows its
// focus by a rule of its own, so none takes Qt's focus frame ("outline"),
// a faint rectangle inside the button.
QString filledButton(const QString &kind, const QColor &fill, const QColor &focus, bool dark,
                     const QString &ground = QString())
{
    QString rules;
    for (const char *type : {"QPushButton", "QToolButton"}) {
        rules += QStringLiteral("%8[control=\"%1\"]%9 { background: %2; color: %3;"
                                " border: 2px solid %2; border-radius: 4px; padding: 0px 12px;"
                                " outline: none; }"
                                " %8[control=\"%1\"]%9:hover { background: %4; border-color: %4; }"
                                " %8[control=\"%1\"]%9:focus { %5 }"
                                " %8[control=\"%1\"]%9:disabled { background: %6; color: %7;"
                                " border-color: %6; }\n")
                     .arg(kind, css(fill), css(readableInk(fill)),
                          css(dark ? fill.lighter(110) : fill.darker(115)),
                          focusRing(focus, fill, 12), css(color(Role::DisabledFill, dark)),
                          css(color(Role::DisabledInk, dark)), QLatin1String(type), ground);
    }
    return rules;
}

// The focus outline stands apart from both the fill and the page.
QColor focusColor(bool dark)
{
    return dark ? QColor(0xFFFFFFFF) : QColor(0xFF000000);
}

QColor hoverTint(bool dark)
{
    QColor tint = color(Role::Action, dark);
    tint.setAlpha(dark ? 40 : 24);
    return tint;
}

// The three captioned kinds in the colours of a light or a dark ground.
QString buttonRules(bool dark, const QString &ground)
{
    const QColor action = color(Role::Action, dark);
    const QColor focus = focusColor(dark);
    QString rules =
        filledButton(QStringLiteral("primary"), action, focus, dark, ground) +
        filledButton(QStringLiteral("destructive"), color(Role::Danger, dark), focus, dark, ground);
    for (const char *type : {"QPushButton", "QToolButton"}) {
        const QString selector =
            QStringLiteral("%1[control=\"secondary\"]%2").arg(QLatin1String(type), ground);
        rules += QStringLiteral("%1 { background: transparent; color: %2;"
                                " border: 2px solid %2; border-radius: 4px; padding: 0px 12px;"
                                " outline: none; }"
                                " %1:hover { background: %3; }"
                                " %1:checked { background: %2; color: %6; }"
                                " %1:focus { border: 4px solid %4; padding: 0px 10px; }"
                                // on its fill the ring must show on both the fill and the page
                                " %1:checked:focus { %7 }"
                                " %1:disabled { color: %5; border-color: %5; }\n")
                     .arg(selector, css(action), css(hoverTint(dark)), css(focus),
                          css(color(Role::DisabledInk, dark)), css(readableInk(action)),
                          focusRing(focus, action, 12));
    }
    return rules;
}
} // namespace

QString focusRule(const QColor &fill, bool dark, int padding)
{
    return focusRing(focusColor(dark), fill, padding);
}

QString styleSheet(const ThemeData &theme)
{
    const bool dark = theme.dark;
    const QColor action = color(Role::Action, dark);
    const QColor text = pageTextColor(theme);
    const QColor focus = focusColor(dark);
    const QColor hover = hoverTint(dark);
    const QString tick = readableInk(action) == color(Role::Paper)
                             ? QStringLiteral(":/assets/images/tick_white.png")
                             : QStringLiteral(":/assets/images/tick_black.png");
    QString sheet = buttonRules(dark, QString());
    // A button on a ground that is light in both themes (a white sheet) takes
    // the light theme's colours: later and more particular, these rules win
    // over the page's.
    sheet += buttonRules(false, QStringLiteral("[ground=\"light\"]"));
    for (const char *type : {"QPushButton", "QToolButton"}) {
        sheet += QStringLiteral("%1[control=\"icon\"] { background: transparent; color: %4;"
                                " border: 2px solid transparent; border-radius: 22px; padding: 0px;"
                                " outline: none; }"
                                " %1[control=\"icon\"]:hover { background: %2; }"
                                " %1[control=\"icon\"]:focus { border-color: %3; }\n")
                     .arg(QLatin1String(type), css(hover), css(focus), css(text));
    }
    // A link: a caption in the link colour, underlined, that rings its focus.
    const QColor link = color(Role::Link, dark);
    sheet += QStringLiteral("QPushButton[control=\"link\"] { background: transparent; color: %1;"
                            " border: 2px solid transparent; border-radius: 3px;"
                            " padding: 2px 6px; outline: none; }"
                            " QPushButton[control=\"link\"]:hover { background: %2; }"
                            " QPushButton[control=\"link\"]:focus { border-color: %1; }\n")
                 .arg(css(link), css(hover));
    // An alert link: the warning red that reads on the cards and pages of the
    // theme, under a faint tint of its own (the blue one let it fall below 4.5:1).
    const QColor alert = color(theme, Role::Warning);
    QColor alertHover = alert;
    alertHover.setAlpha(dark ? 24 : 14);
    sheet +=
        QStringLiteral("QPushButton[control=\"link\"][tone=\"alert\"] { color: %1; }"
                       " QPushButton[control=\"link\"][tone=\"alert\"]:hover { background: %2; }"
                       " QPushButton[control=\"link\"][tone=\"alert\"]:focus {"
                       " border-color: %1; }\n")
            .arg(css(alert), css(alertHover));
    sheet +=
        QStringLiteral(
            "QCheckBox { color: %1; spacing: 10px; border: 2px solid transparent;"
            " border-radius: 4px; padding: 2px 4px; }"
            " QCheckBox:focus { border-color: %5; }"
            " QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %2;"
            " border-radius: 3px; background: transparent; }"
            " QCheckBox::indicator:checked { background: %3; border-color: %3; image: url(%4); }"
            " QCheckBox::indicator:focus { border-color: %5; }"
            " QCheckBox::indicator:disabled { border-color: %6; }\n")
            .arg(css(text), css(color(Role::ControlLine, dark)), css(action), tick, css(focus),
                 css(color(Role::DisabledInk, dark)));
    // Outlined buttons joined into one switch (controls::setSegments): only
    // the switch's outer corners are round.
    for (const char *type : {"QPushButton", "QToolButton"}) {
        sheet +=
            QStringLiteral("%1[control=\"secondary\"][segment=\"first\"]"
                           " { border-top-right-radius: 0px; border-bottom-right-radius: 0px; }"
                           " %1[control=\"secondary\"][segment=\"middle\"] { border-radius: 0px; }"
                           " %1[control=\"secondary\"][segment=\"last\"]"
                           " { border-top-left-radius: 0px; border-bottom-left-radius: 0px; }\n")
                .arg(QLatin1String(type));
    }
    sheet += QStringLiteral("QTabBar::tab { background: transparent; color: %1; min-height: 40px;"
                            " padding: 0px 14px; border: 2px solid transparent;"
                            " border-bottom: 3px solid transparent; }"
                            " QTabBar::tab:selected { color: %2; border-bottom-color: %2; }"
                            " QTabBar::tab:hover { background: %3; }"
                            " QTabBar::tab:focus { color: %2; border: 2px solid %5;"
                            " border-bottom: 3px solid %2; }"
                            // the arrows that scroll a long strip of tabs
                            " QTabBar QToolButton { background: %4; color: %1; border: none; }"
                            " QTabBar QToolButton:hover { background: %3; }\n")
                 .arg(css(text), css(action), css(hover), css(pageColor(theme)), css(focus));
    sheet +=
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }"
            " QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px; }"
            " QScrollBar::handle { background: %1; border-radius: 4px; margin: 2px; }"
            " QScrollBar::handle:vertical { min-height: 32px; }"
            " QScrollBar::handle:horizontal { min-width: 32px; }"
            " QScrollBar::handle:hover { background: %2; }"
            " QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
            " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
            .arg(css(color(Role::ScrollBar, dark)), css(color(Role::ControlLine, dark)));
    return sheet;
}

QColor color(const ThemeData &theme, Role role)
{
    // In light mode an error's bar takes the theme's own error colour.
    if ((role == Role::ErrorBackground || role == Role::Warning) && !theme.dark)
        return theme.errorColor;
    if (role == Role::StockChip && !theme.dark)
        return theme.backgroundColor;
    if (role == Role::TileIcon)
        return theme.dark ? theme.secondaryColor : theme.primaryColor;
    if (role == Role::ErrorText && !theme.dark)
        return theme.errorColor;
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

namespace {
// Relative luminance as WCAG defines it.
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &ink, const QColor &ground)
{
    const float a = ink.alphaF();
    return QColor::fromRgbF(ink.redF() * a + ground.redF() * (1 - a),
                            ink.greenF() * a + ground.greenF() * (1 - a),
                            ink.blueF() * a + ground.blueF() * (1 - a));
}

QColor readableInk(const QColor &ground)
{
    // White and black meet at a luminance of about 0.18 (4.58:1 either way).
    return luminance(ground) > 0.179 ? color(Role::PaperText) : color(Role::Paper);
}

QColor inkOn(const QColor &ground, const QColor &preferred)
{
    if (preferred.isValid() && contrast(ground, preferred) >= kMinContrast)
        return preferred;
    return readableInk(ground);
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

QColor groundOf(const QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_SetPalette)) {
        for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (up->autoFillBackground())
                return up->palette().color(QPalette::Window);
        }
    }
    return widget->palette().color(QPalette::Window);
}

void setFont(QWidget *widget, int pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

} // namespace theme_style
