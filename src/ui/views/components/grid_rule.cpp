#include "views/components/grid_rule.h"

int WidthTable::at(int width) const
{
    for (const WidthBand &band : bands) {
        if (width >= band.from && width < band.below)
            return band.value;
    }
    return otherwise;
}

namespace grid_columns {

WidthTable catalogue()
{
    return {{{0, 451, 2}, {451, 801, 3}, {801, 1501, 4}}, 5};
}

WidthTable records()
{
    return {{{0, 801, 1}, {801, 1401, 2}}, 3};
}

WidthTable recordsThreeAt801()
{
    return {{{0, 801, 1}, {802, 1401, 2}}, 3};
}

} // namespace grid_columns
