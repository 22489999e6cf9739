#pragma once

#include <QColor>
#include <QString>

class ThemeProvider;

// Colour of a side-bar entry: the entry of the shown route stands out.
QColor routeColorSetter(const QString &currentRoute, const QString &itemRoute,
                        const ThemeProvider &theme);
