#include "widget/my_image_picker.h"

// 16 px between the preview's frame and the buttons, as on the product form's
// panel: side by side with no gap the two read as one box.
MyImagePicker::MyImagePicker(const ThemeProvider &theme, std::function<void()> onTakePicture,
                             std::function<void()> onPickFromFile,
                             std::optional<QByteArray> imageBytes, QWidget *parent)
    : ImageSlot(QStringLiteral("myImagePicker"), theme, std::move(onTakePicture),
                std::move(onPickFromFile), std::move(imageBytes), Spacing{true, 16, 4}, parent)
{
}
