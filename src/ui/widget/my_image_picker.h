#pragma once

#include "widget/image_slot.h"

// The image slot of the employee form: on a rounded panel.
class MyImagePicker : public ImageSlot
{
    Q_OBJECT
public:
    MyImagePicker(const ThemeProvider &theme, std::function<void()> onTakePicture,
                  std::function<void()> onPickFromFile,
                  std::optional<QByteArray> imageBytes = std::nullopt, QWidget *parent = nullptr);
};
