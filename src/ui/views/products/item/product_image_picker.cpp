/*
 * Picture slot for one product image. The camera and gallery actions pass the slot's key to the
 * form's handlers, so one pair of handlers serves every slot.
 */
#include "views/products/item/product_image_picker.h"

namespace products {

ProductImagePicker::ProductImagePicker(const QString &imageKey, const ThemeProvider &theme,
                                       std::function<void(const QString &)> onCamera,
                                       std::function<void(const QString &)> onGallery,
                                       QWidget *parent)
    : ImageSlot(
          imageKey, theme,
          [imageKey, onCamera = std::move(onCamera)] {
              // A missing handler makes the action do nothing instead of calling an empty
              // std::function.
              if (onCamera)
                  onCamera(imageKey);
          },
          [imageKey, onGallery = std::move(onGallery)] {
              if (onGallery)
                  onGallery(imageKey);
          },
          std::nullopt, ImageSlot::Spacing{true, 16, 4}, parent)
{
}

} // namespace products
