#pragma once

#include <QColor>
#include <QPalette>

struct ThemeData;

// Turns a theme's colours into what Qt widgets draw with.
namespace theme_style {

inline const QColor kGrey100{0xFFF5F5F5};

// The page colour: the dark primary colour in dark mode, grey 100 in light mode.
QColor pageColor(const ThemeData &theme);
// Text on a page of pageColor().
QColor pageTextColor(const ThemeData &theme);
// The palette every widget of the interface inherits.
QPalette palette(const ThemeData &theme);
// Sets a widget's background colour (and turns its background filling on).
void setBackground(QWidget *widget, const QColor &color);
// A pixel font size and weight on top of the widget's font.
void setFont(QWidget *widget, int pixelSize, int weight = 400);

} // namespace theme_style
