#pragma once

#include "controllers/product_provider.h"
#include "views/components/form_field.h"

#include <functional>

namespace products {

// "Minimum Quantity for Alert": starts with the product's alert quantity and
// hands every edit to setValue. The cards and the detail read it as a whole
// number, so anything else fails when the form is submitted.
class ProductAlertQuantityInput : public FormField
{
    Q_OBJECT
public:
    ProductAlertQuantityInput(const ProductPtr &product,
                              std::function<void(const QString &)> setValue,
                              QWidget *parent = nullptr);
};

} // namespace products
