#include "views/invoice/item/row_subtotal.h"

#include "helper/money_format.h"

namespace invoice {

SubTotalRow::SubTotalRow(const QString &currencyFormat, const std::optional<Money> &subTotal,
                         QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("sub total"),
                       money_format::formatHeld(subTotal, currencyFormat)},
                      15, 500, Rule::AboveTexts, parent)
{
    setObjectName(QStringLiteral("subTotalRow"));
}

} // namespace invoice
