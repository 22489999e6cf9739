/*
 * Picks the light or dark colour set and the system bar colours from the mode. Mode -1 asks the
 * platform on every call, and a test can fix that answer through a file-wide override. Both themes
 * are built once, on first use, and handed out by reference.
 */
#include "controllers/theme_provider.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
// Set only through setPlatformBrightnessForTesting; while it holds a value, platformIsDark answers
// it without reading the platform.
std::optional<bool> platformOverride;
}

const ThemeData &ThemeData::lightTheme()
{
    static const ThemeData theme{
        false,
        QColor(0xFF1565C0), // blue 800
        QColor(0xFFFFFFFF),
        QColor(0xFF0D47A1), // blue 900
        QColor(0xFFEDEEF5),
        QColor(0xFFFF5722), // deep orange
        QColor(0xFFD32F2F), // the colour scheme's default error colour
        QColor(0xFFFFFFFF),
        QColor(0xFF000000),
        QColor(0xFFFFFFFF),
        QColor(0xFF000000),
    };
    return theme;
}

const ThemeData &ThemeData::darkTheme()
{
    static const ThemeData theme{
        true,
        QColor(0xFF212121), // grey 900
        QColor(0xFFFFFFFF),
        QColor(0xFF000000),
        QColor(0xFF757575), // grey 600
        QColor(0xFF64FFDA), // teal accent
        QColor(0xFFD32F2F),
        QColor(0xFFFFFFFF),
        QColor(0xFF000000),
        QColor(0xFFFFFFFF),
        QColor(0xFF000000),
    };
    return theme;
}

bool ThemeProvider::platformIsDark()
{
    if (platformOverride)
        return *platformOverride;
    // Qt 6.4 has no colour-scheme query: a dark window colour means a dark platform.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255: a window colour of lightness 48 counts as dark, one of 240 as
    // light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void ThemeProvider::setPlatformBrightnessForTesting(std::optional<bool> dark)
{
    platformOverride = dark;
}

bool ThemeProvider::getMode() const
{
    if (mode == -1)
        return platformIsDark();
    // Any mode other than -1 and 1, for example 0, gives light.
    return mode == 1;
}

const ThemeData &ThemeProvider::getTheme() const
{
    return getMode() ? ThemeData::darkTheme() : ThemeData::lightTheme();
}

void ThemeProvider::setMode(bool dark)
{
    mode = dark ? 1 : 0;
    notifyListeners();
}

SystemBarStyle ThemeProvider::getSystemStyle() const
{
    SystemBarStyle style;
    style.navigationBarColor = QColor(0xFF000000);
    style.statusBarColor = getMode() ? QColor(0xFF000000) : QColor(0xFF0D47A1);
    return style;
}
