#pragma once

#include "helper/text_forms.h"
#include "schema/product_schema.h"

#include <QList>

namespace invoice {

// The sums under an invoice's or an order's lines: quantity (a whole number)
// times selling price, and quantity times the line's tax, which is an amount
// per item. A missing or unreadable number ("null") counts as 0. Stored
// records are shown whatever they hold: a price, a tax or a sum beyond what
// money holds is none (shown as a dash), never 0 and never an error, and
// every sum it takes part in is none too.
struct LineTotals
{
    std::optional<Money> subTotal;
    std::optional<Money> tax;
    std::optional<Money> total() const;
};

qint64 lineQuantity(const ProductSchema &line);
std::optional<Money> lineAmount(const ProductSchema &line);
LineTotals lineTotals(const QList<ProductSchema> &lines);

} // namespace invoice
