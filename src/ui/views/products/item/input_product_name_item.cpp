#include "views/products/item/input_product_name_item.h"

#include <QLineEdit>

namespace products {

ProductNameInput::ProductNameInput(const ProductPtr &product,
                                   std::function<void(const QString &)> setValue, QWidget *parent)
    : FormField(QStringLiteral("Product Name"), QStringLiteral("productName"), Kind::Text, parent)
{
    setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("Enter product name") : QString();
    });
    edit()->setText(product ? product->productName.value_or(QString()) : QString());
    connect(edit(), &QLineEdit::textChanged, this,
            [setValue = std::move(setValue)](const QString &text) {
                if (setValue)
                    setValue(text);
            });
}

} // namespace products
