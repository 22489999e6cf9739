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

std::optional<Money> lineAmount(const ProductSchema &line)
{
    return Money::parse(line.sellingPrice.value_or(QString())).checkedTimes(lineQuantity(line));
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
        totals.tax =
            plus(totals.tax,
                 Money::parse(line.tax.value_or(QString())).checkedTimes(lineQuantity(line)));
    }
    return totals;
}

} // namespace invoice
