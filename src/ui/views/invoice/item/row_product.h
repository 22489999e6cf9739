#pragma once

#include "schema/product_schema.h"
#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// One line of the invoice: its number from 1, the product's name, "x " and
// the quantity, and the quantity (a whole number) times the selling price in
// the store's currency, worked out each time the row is made.
class ProductRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    ProductRow(const ProductSchema &product, int index, const QString &currencyFormat,
               QWidget *parent = nullptr);
};

} // namespace invoice
