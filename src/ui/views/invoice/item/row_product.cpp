#include "views/invoice/item/row_product.h"

#include "helper/money_format.h"
#include "views/invoice/item/line_totals.h"

namespace invoice {

namespace {
std::array<QString, 4> lineTexts(const ProductSchema &product, int index, const QString &currency)
{
    return {QString::number(index), product.productName.value_or(QString()),
            QStringLiteral("x ") + product.itemsSelected.value_or(QString()),
            money_format::formatHeld(lineAmount(product), currency)};
}
} // namespace

ProductRow::ProductRow(const ProductSchema &product, int index, const QString &currencyFormat,
                       QWidget *parent)
    : InvoiceTableRow(lineTexts(product, index, currencyFormat), 14, 400, Rule::None, parent)
{
    setObjectName(QStringLiteral("productRow"));
}

} // namespace invoice
