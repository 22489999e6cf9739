#pragma once

#include "widget/image_slot.h"

// The logo slot of the store form.
class LogoPicker : public ImageSlot
{
    Q_OBJECT
public:
    LogoPicker(const ThemeProvider &theme, std::function<void()> onTakePicture,
               std::function<void()> onPickFromFile,
               std::optional<QByteArray> imageBytes = std::nullopt, QWidget *parent = nullptr);
};
