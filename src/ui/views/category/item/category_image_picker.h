#pragma once

#include "widget/image_slot.h"

// The picture slot of the category form: the preview beside "Pick from file"
// and, below it, "Take picture".
class CategoryImagePicker : public ImageSlot
{
    Q_OBJECT
public:
    CategoryImagePicker(const ThemeProvider &theme, std::optional<QByteArray> bytes,
                        std::function<void()> onGallery, std::function<void()> onCamera,
                        QWidget *parent = nullptr);
};
