#include "widget/image_chooser.h"

#include <QCoro/QCoroSignal>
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
    QPointer<QFileDialog> dialog = new QFileDialog(
        context ? context->window() : nullptr, QObject::tr("Choose a picture"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter());
    dialog->setObjectName(QStringLiteral("imageChooserDialog"));
    dialog->setAccessibleName(QObject::tr("Choose a picture"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    QFileDialog *shown = dialog.data();
    const int result = co_await qCoro(shown, &QDialog::finished);
    // The dialog deletes itself on close, after this continuation has run.
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}
