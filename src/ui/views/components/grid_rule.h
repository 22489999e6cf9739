#pragma once

#include <QList>

#include <climits>
#include <optional>
#include <utility>

// A value chosen by logical width: the first band whose range holds the
// width gives it; a width that no band holds gives `otherwise`.
struct WidthBand
{
    int from = 0;        // inclusive
    int below = INT_MAX; // exclusive
    int value = 0;
};

struct WidthTable
{
    QList<WidthBand> bands;
    int otherwise = 1;

    int at(int width) const;
    static WidthTable constant(int value) { return {{}, value}; }
};

// The layout of a record grid at one logical width (the shell's width, side
// bar included): how many columns, the gap between cells (in both
// directions unless the rows have a gap of their own), the height of every
// cell and the inset around the grid.
struct GridRule
{
    GridRule() = default;
    GridRule(WidthTable columns, WidthTable spacing, WidthTable cellHeight, int margin = 0,
             std::optional<WidthTable> rowSpacing = std::nullopt)
        : columns(std::move(columns))
        , spacing(std::move(spacing))
        , cellHeight(std::move(cellHeight))
        , margin(margin)
        , rowSpacing(std::move(rowSpacing))
    {
    }

    WidthTable columns = WidthTable::constant(1);
    WidthTable spacing = WidthTable::constant(0);
    WidthTable cellHeight = WidthTable::constant(100);
    int margin = 0;
    std::optional<WidthTable> rowSpacing;
};

// The column tables the screens share.
namespace grid_columns {

// Product and category grids of the catalogue: 2 below 451, 3 below 801,
// 4 below 1501, 5 from 1501.
WidthTable catalogue();
// Invoices, orders, purchases, suppliers: 1 below 801, 2 below 1401, 3 from
// 1401.
WidthTable records();
// Customers, units and the point-of-sale cells: as records(), except that
// a width of exactly 801 gets 3 (2 only strictly between 801 and 1401).
WidthTable recordsThreeAt801();

} // namespace grid_columns
