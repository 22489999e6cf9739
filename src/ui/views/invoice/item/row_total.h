#pragma once

#include "helper/text_forms.h"
#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// "Total": the sub total plus the tax, in bold.
class TotalRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    TotalRow(const QString &currencyFormat, Money subTotal, Money tax, QWidget *parent = nullptr);
};

} // namespace invoice
