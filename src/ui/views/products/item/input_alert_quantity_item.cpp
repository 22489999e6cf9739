#include "views/products/item/input_alert_quantity_item.h"

#include "helper/text_forms.h"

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
        if (!integer.match(text).hasMatch())
            return QStringLiteral("Enter minimum stock quantity for alert");
        // Beyond what the column holds it would come back as another number.
        return textform::refusal(text, textform::Typed::Count);
    });
    bind(product ? product->alertQuantity.value_or(QString()) : QString(), std::move(setValue));
}

} // namespace products
