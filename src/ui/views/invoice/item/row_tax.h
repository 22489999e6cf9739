#pragma once

#include "helper/text_forms.h"
#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// "taxable" and the tax of the lines, with a rule below the amount.
class TaxRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    TaxRow(const QString &currencyFormat, const std::optional<Money> &tax,
           QWidget *parent = nullptr);
};

} // namespace invoice
