#pragma once

#include "controllers/product_provider.h"
#include "views/components/form_field.h"

#include <functional>

namespace products {

// "Product Name": starts with the product's name and hands every edit to
// setValue; an empty name fails when the form is submitted.
class ProductNameInput : public FormField
{
    Q_OBJECT
public:
    ProductNameInput(const ProductPtr &product, std::function<void(const QString &)> setValue,
                     QWidget *parent = nullptr);
};

} // namespace products
