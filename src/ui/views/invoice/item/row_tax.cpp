#include "views/invoice/item/row_tax.h"

#include "helper/money_format.h"

namespace invoice {

TaxRow::TaxRow(const QString &currencyFormat, const std::optional<Money> &tax, QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("taxable"),
                       money_format::formatHeld(tax, currencyFormat)},
                      15, 500, Rule::BelowAmount, parent)
{
    setObjectName(QStringLiteral("taxRow"));
}

} // namespace invoice
