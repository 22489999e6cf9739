#include "views/invoice/item/row_header.h"

namespace invoice {

HeaderRow::HeaderRow(QWidget *parent)
    : InvoiceTableRow({QStringLiteral("SN."), QStringLiteral("Product Name"),
                       QStringLiteral("Quantity"), QStringLiteral("Price")},
                      15, 500, Rule::None, parent)
{
    setObjectName(QStringLiteral("headerRow"));
}

} // namespace invoice
