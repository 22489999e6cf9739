#include "views/category/item/category_image_picker.h"

CategoryImagePicker::CategoryImagePicker(const ThemeProvider &theme,
                                         std::optional<QByteArray> bytes,
                                         std::function<void()> onGallery,
                                         std::function<void()> onCamera, QWidget *parent)
    : ImageSlot(QStringLiteral("categoryImagePicker"), theme, std::move(onCamera),
                std::move(onGallery), std::move(bytes), Spacing{false, 20, 0}, parent)
{
}
