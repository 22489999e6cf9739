#include "helper/func_helper.h"

#include "controllers/theme_provider.h"

#include <QTime>

namespace func_helper {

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

QString greeting()
{
    const int hour = QTime::currentTime().hour();
    if (hour < 12)
        return QStringLiteral("Good Morning");
    if (hour > 16)
        return QStringLiteral("Good Evening");
    return QStringLiteral("Good Afternoon");
}

} // namespace func_helper
