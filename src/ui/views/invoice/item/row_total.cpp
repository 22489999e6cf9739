#include "views/invoice/item/row_total.h"

#include "helper/money_format.h"

namespace invoice {

TotalRow::TotalRow(const QString &currencyFormat, const std::optional<Money> &total,
                   QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("Total"),
                       money_format::formatHeld(total, currencyFormat)},
                      15, 700, Rule::None, parent)
{
    setObjectName(QStringLiteral("totalRow"));
}

} // namespace invoice
