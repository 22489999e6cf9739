#pragma once

#include "helper/text_forms.h"
#include "views/invoice/item/invoice_table_row.h"

namespace invoice {

// "Total": the sub total plus the tax, in bold; a dash beyond what money holds.
class TotalRow : public InvoiceTableRow
{
    Q_OBJECT
public:
    TotalRow(const QString &currencyFormat, const std::optional<Money> &total,
             QWidget *parent = nullptr);
};

} // namespace invoice
