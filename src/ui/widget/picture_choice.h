#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asking the user for one picture file (the forms' "Pick from file" and,
// on desktops, "Take picture").
namespace picture_choice {

// The chosen file's path; nothing when the user cancelled. The dialog is
// opened with open(), never exec().
QCoro::Task<std::optional<QString>> chooseImage(QWidget *parent);

// Tests answer in place of the dialog; an empty function restores it.
using Chooser = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent)>;
void setChooser(Chooser chooser);

} // namespace picture_choice
