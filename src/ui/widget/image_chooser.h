#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "helper/picked_picture.h"

#include <memory>
#include <optional>

class QWidget;
class ThemeProvider;

// Where the product and category forms get a picture from. On desktop
// systems both of a form's actions open a file dialog filtered to images;
// tests install a chooser that answers a prepared file or a cancel.
class ImageChooser
{
public:
    // The form's two actions ("Pick from file", "Take picture").
    enum class Source { Gallery, Camera };

    virtual ~ImageChooser() = default;

    // The path of the chosen picture file; none when the user cancelled.
    // `context` is the widget the dialog belongs to.
    virtual QCoro::Task<std::optional<QString>> choose(QWidget *context, Source source) = 0;
    // The chosen file read once and made fit to be stored (off the UI thread).
    virtual QCoro::Task<picked_picture::Picked> read(QString path);

    // The chooser of the run (the desktop file dialog unless one was installed).
    static ImageChooser &current();
    // Replaces the chooser of the run; null restores the desktop file dialog.
    static void install(std::unique_ptr<ImageChooser> chooser);
};

// The desktop chooser: a file-open dialog for one image file, opened with
// open() and awaited (never exec(): it would nest an event loop).
class FileDialogImageChooser : public ImageChooser
{
public:
    QCoro::Task<std::optional<QString>> choose(QWidget *context, Source source) override;
    // The dialog's name filter: the picture formats this build can read.
    static QString imageFilter();
};

// A file-open dialog for one existing file, opened with open() and awaited:
// the chosen path, or none when it was closed without one.
QCoro::Task<std::optional<QString>> chooseOneFile(QWidget *context, QString title, QString folder,
                                                  QString filter, QString objectName);

// A picture picked by a form's picture button (Screen::pickPicture): the
// chosen path and the bytes read from it at the pick.
struct PickedPictureFile
{
    QString path;
    QByteArray bytes;
};
