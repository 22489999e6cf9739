#pragma once

#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// The heading of the invoice table: "SN.", "Product Name", "Quantity", "Price".
class HeaderRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    explicit HeaderRow(QWidget *parent = nullptr);
};

} // namespace invoice
