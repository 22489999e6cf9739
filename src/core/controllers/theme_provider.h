#pragma once

#include "controllers/change_notifier.h"

#include <QColor>

#include <optional>

// The colours of one theme. The title colours serve as the text colour on
// dark surfaces (medium title, white) and on light surfaces (small title, black).
struct ThemeData
{
    bool dark = false;
    QColor primaryColor;
    QColor primaryColorLight;
    QColor primaryColorDark;
    QColor backgroundColor;
    QColor secondaryColor;
    QColor errorColor;
    QColor mediumTitleColor;
    QColor smallTitleColor;
    QColor iconColor;
    QColor primaryIconColor;

    static const ThemeData &lightTheme();
    static const ThemeData &darkTheme();
};

// Colours of the platform's status and navigation bars.
struct SystemBarStyle
{
    QColor statusBarColor;
    QColor navigationBarColor;
    bool statusBarBrightnessLight = true;
    bool statusIconsLight = true;
    bool navigationIconsLight = true;
};

// Light or dark mode: -1 follows the platform, 0 light, 1 dark. Kept in
// memory only, so every start follows the platform again.
class ThemeProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    int mode = -1;

    // True when the dark mode is in force.
    bool getMode() const;
    // The theme the application frame puts in force.
    const ThemeData &getTheme() const;
    void setMode(bool dark);
    SystemBarStyle getSystemStyle() const;

    // The platform's brightness, read when asked.
    static bool platformIsDark();
    // Tests fix the platform's brightness; nullopt reads the platform again.
    static void setPlatformBrightnessForTesting(std::optional<bool> dark);
};
