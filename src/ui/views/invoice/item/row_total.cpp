#include "views/invoice/item/row_total.h"

#include "helper/money_format.h"

namespace invoice {

TotalRow::TotalRow(const QString &currencyFormat, Money subTotal, Money tax, QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("Total"),
                       money_format::format((subTotal + tax).text(), currencyFormat)},
                      15, 700, Rule::None, parent)
{
    setObjectName(QStringLiteral("totalRow"));
}

} // namespace invoice
