#include "widget/my_image_picker.h"

MyImagePicker::MyImagePicker(const ThemeProvider &theme, std::function<void()> onTakePicture,
                             std::function<void()> onPickFromFile,
                             std::optional<QByteArray> imageBytes, QWidget *parent)
    : ImageSlot(QStringLiteral("myImagePicker"), theme, std::move(onTakePicture),
                std::move(onPickFromFile), std::move(imageBytes), Spacing{true, 0, 4, 24}, parent)
{
}
