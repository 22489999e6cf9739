#pragma once

struct ThemeData;

// The theme the application has put in force for its controls
// (controls::useTheme); the light one until then. A window made outside
// every page, such as Qt's own file dialog, takes its colours from it.
namespace theme_in_force {

const ThemeData &get();
void set(const ThemeData &theme);

} // namespace theme_in_force
