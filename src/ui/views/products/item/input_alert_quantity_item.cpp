#include "views/products/item/input_alert_quantity_item.h"

#include <QRegularExpression>

namespace products {

ProductAlertQuantityInput::ProductAlertQuantityInput(const ProductPtr &product,
                                                     std::function<void(const QString &)> setValue,
                                                     QWidget *parent)
    : FormField(QStringLiteral("Minimum Quantity for Alert"), QStringLiteral("alertQuantity"),
                Kind::Number, parent)
{
    setValidator([](const QString &text) {
        // Integer text: an optional minus and digits.
        static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
        return integer.match(text).hasMatch()
                   ? QString()
                   : QStringLiteral("Enter minimum stock quantity for alert");
    });
    bind(product ? product->alertQuantity.value_or(QString()) : QString(), std::move(setValue));
}

} // namespace products
