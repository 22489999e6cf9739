#include "widget/image_chooser.h"
#include "widget/dialog_answer.h"
#include "widget/host_window.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace {
std::unique_ptr<ImageChooser> &installed()
{
    static std::unique_ptr<ImageChooser> chooser;
    return chooser;
}
} // namespace

ImageChooser &ImageChooser::current()
{
    std::unique_ptr<ImageChooser> &chooser = installed();
    if (!chooser)
        chooser = std::make_unique<FileDialogImageChooser>();
    return *chooser;
}

void ImageChooser::install(std::unique_ptr<ImageChooser> chooser)
{
    installed() = std::move(chooser);
}

QCoro::Task<picked_picture::Picked> ImageChooser::read(QString path)
{
    co_return co_await picked_picture::read(std::move(path));
}

QString FileDialogImageChooser::imageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> FileDialogImageChooser::choose(QWidget *context, Source source)
{
    Q_UNUSED(source); // a desktop system has no camera action of its own
    co_return co_await chooseOneFile(
        context, QObject::tr("Choose a picture"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter(),
        QStringLiteral("imageChooserDialog"));
}

QCoro::Task<std::optional<QString>> chooseOneFile(QWidget *context, QString title, QString folder,
                                                  QString filter, QString objectName)
{
    QWidget *over = context ? context->window() : nullptr;
    const QPointer<QWidget> host = hostWindow(over);
    const QPointer<QWidget> opener = keyHolder(host);
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(over), title, folder, filter);
    closeWithContext(dialog, over);
    dialog->setObjectName(objectName);
    dialog->setAccessibleName(title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Its own size may be wider than a narrow window: it fits into it.
    if (host)
        dialog->resize(dialog->sizeHint().boundedTo(host->size()));
    dialog->open();
    // Deleted once answered, not on close: the answer reaches this coroutine
    // through the dialog after it has closed.
    const int result = co_await dialogAnswer(dialog.data());
    // The keys go back to the opener, or to the window where the opener has
    // gone; not where the chooser went with its page (the user may be
    // elsewhere).
    giveFocusBack(opener, dialog ? host : nullptr);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}
