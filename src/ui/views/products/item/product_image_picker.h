#pragma once

#include "widget/image_slot.h"

#include <functional>

namespace products {

// One picture slot of the product form ("imageOne" … "imageFour"): the
// preview beside "Pick from file" and "Take picture", which hand the slot's
// name to the form's actions.
class ProductImagePicker : public ImageSlot
{
    Q_OBJECT
public:
    ProductImagePicker(const QString &imageKey, const ThemeProvider &theme,
                       std::function<void(const QString &)> onCamera,
                       std::function<void(const QString &)> onGallery, QWidget *parent = nullptr);
};

} // namespace products
