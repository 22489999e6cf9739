#include "views/invoice/item/line_totals.h"

namespace invoice {

qint64 lineQuantity(const ProductSchema &line)
{
    return textform::toInt(line.itemsSelected.value_or(QString()));
}

Money lineAmount(const ProductSchema &line)
{
    return Money::parse(line.sellingPrice.value_or(QString())) * lineQuantity(line);
}

LineTotals lineTotals(const QList<ProductSchema> &lines)
{
    LineTotals totals;
    for (const ProductSchema &line : lines) {
        totals.subTotal += lineAmount(line);
        totals.tax += Money::parse(line.tax.value_or(QString())) * lineQuantity(line);
    }
    return totals;
}

} // namespace invoice
