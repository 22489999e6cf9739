/*
 * Product name field: it starts from the product's name (empty without a product) and passes every
 * edit to setValue.
 */
#include "views/products/item/input_product_name_item.h"

namespace products {

ProductNameInput::ProductNameInput(const ProductPtr &product,
                                   std::function<void(const QString &)> setValue, QWidget *parent)
    : FormField(QStringLiteral("Product Name"), QStringLiteral("productName"), Kind::Text, parent)
{
    // Only empty text is refused; a name of spaces passes.
    setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("Enter product name") : QString();
    });
    bind(product ? product->productName.value_or(QString()) : QString(), std::move(setValue));
}

} // namespace products
