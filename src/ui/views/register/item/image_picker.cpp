/*
 * Builds the store form's logo slot: an ImageSlot named "logoPicker" that passes on both capture
 * callbacks and any starting image bytes, with fixed spacing.
 */
#include "views/register/item/image_picker.h"

LogoPicker::LogoPicker(const ThemeProvider &theme, std::function<void()> onTakePicture,
                       std::function<void()> onPickFromFile, std::optional<QByteArray> imageBytes,
                       QWidget *parent)
    : ImageSlot(QStringLiteral("logoPicker"), theme, std::move(onTakePicture),
                std::move(onPickFromFile), std::move(imageBytes), Spacing{false, 20, 0}, parent)
{
}
