#include "views/invoice/item/line_totals.h"

namespace invoice {

qint64 lineQuantity(const ProductSchema &line)
{
    return textform::toInt(line.itemsSelected.value_or(QString()));
}

namespace {
std::optional<Money> plus(const std::optional<Money> &a, const std::optional<Money> &b)
{
    return a && b ? a->checkedAdd(*b) : std::nullopt;
}
} // namespace

namespace {
// A stored price or tax times the line's quantity; none when either is
// beyond what money holds.
std::optional<Money> timesQuantity(const std::optional<QString> &amount, const ProductSchema &line)
{
    const std::optional<Money> each = Money::parseShown(amount.value_or(QString()));
    return each ? each->checkedTimes(lineQuantity(line)) : std::nullopt;
}
} // namespace

std::optional<Money> lineAmount(const ProductSchema &line)
{
    return timesQuantity(line.sellingPrice, line);
}

std::optional<Money> LineTotals::total() const
{
    return plus(subTotal, tax);
}

LineTotals lineTotals(const QList<ProductSchema> &lines)
{
    LineTotals totals{Money(), Money()};
    for (const ProductSchema &line : lines) {
        totals.subTotal = plus(totals.subTotal, lineAmount(line));
        totals.tax = plus(totals.tax, timesQuantity(line.tax, line));
    }
    return totals;
}

} // namespace invoice
