/*
 * Colours a side-bar entry from two inputs, the theme's dark mode and whether its route is the
 * current one, choosing among four fixed colours.
 */
#include "helper/route_color.h"

#include "controllers/theme_provider.h"

QColor routeColorSetter(const QString &currentRoute, const QString &itemRoute,
                        const ThemeProvider &theme)
{
    const bool dark = theme.getMode();
    const QColor darkPrimary = dark ? QColor(0xFF000000) : QColor(0xFF0D47A1);
    const QColor primary = dark ? QColor(0xFF212121) : QColor(0xFF1565C0);
    if (itemRoute == currentRoute)
        return dark ? darkPrimary : QColor(0xFF041E36);
    return dark ? primary : darkPrimary;
}
