#pragma once

#include "helper/text_forms.h"
#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// "sub total" and the sum of the lines, with a rule above both texts.
class SubTotalRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    SubTotalRow(const QString &currencyFormat, const std::optional<Money> &subTotal,
                QWidget *parent = nullptr);
};

} // namespace invoice
