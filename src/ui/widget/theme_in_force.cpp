#include "widget/theme_in_force.h"

#include "controllers/theme_provider.h"

namespace theme_in_force {
namespace {
ThemeData &held()
{
    static ThemeData theme = ThemeData::lightTheme();
    return theme;
}
} // namespace

const ThemeData &get()
{
    return held();
}

void set(const ThemeData &theme)
{
    held() = theme;
}

} // namespace theme_in_force
