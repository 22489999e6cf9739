/*
 * Asks for a picture file through a replaceable chooser. chooseImage() awaits the function set by
 * setChooser() when there is one, and otherwise a non-blocking file dialog. The chooser lives in a
 * function-local static, so it holds for the rest of the run until it is replaced.
 */
#include "widget/picture_choice.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace picture_choice {
namespace {

Chooser &chooser()
{
    static Chooser instance;
    return instance;
}

QCoro::Task<std::optional<QString>> askWithDialog(QWidget *parent)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("Pick from file"));
    dialog->setObjectName(QStringLiteral("pictureDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->open();
    // Awaits finished instead of calling exec(), so no nested event loop runs.
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The QPointer catches a dialog destroyed during the wait, for example together with its
    // parent; that counts as a cancel.
    if (!dialog)
        co_return std::nullopt;
    // Deleted here, not on close: the answer must reach this coroutine first.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

QCoro::Task<std::optional<QString>> chooseImage(QWidget *parent)
{
    if (chooser())
        co_return co_await chooser()(parent);
    co_return co_await askWithDialog(parent);
}

void setChooser(Chooser value)
{
    chooser() = std::move(value);
}

} // namespace picture_choice
