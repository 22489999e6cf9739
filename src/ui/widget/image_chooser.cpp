#include "widget/image_chooser.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/dialog_answer.h"
#include "widget/host_window.h"
#include "widget/qt_dialog_theme.h"
#include "widget/theme_in_force.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace {
using theme_style::Role;

// The file chooser's own lists, the name completion's too, with the edge
// and the focus ring of the program's lists (qt_dialog_theme does the rest).
void useTheme(QFileDialog *dialog, const ThemeData &theme)
{
    const QColor text = theme_style::inkOn(theme_style::color(theme, Role::DialogPanel),
                                           theme_style::color(theme, Role::DialogText));
    const QColor list = theme_style::color(theme, Role::Card);
    const QColor action = theme_style::color(theme, Role::Action);
    const QColor paper = theme_style::color(Role::Paper);
    using theme_style::css;
    qt_dialog_theme::apply(
        dialog, theme,
        QStringLiteral(
            " #sidebar, #listView, #treeView { background: %2; color: %1; outline: 0px;"
            " border: 1px solid %3; padding: 1px; selection-background-color: %4;"
            " selection-color: %5; }"
            " #sidebar:focus, #listView:focus, #treeView:focus { border: 2px solid %1;"
            " padding: 0px; }"
            " #sidebar::item:selected, #listView::item:selected, #treeView::item:selected"
            " { background: %4; color: %5; }"
            " #treeView QHeaderView { background: %2; }"
            " #treeView QHeaderView::section { background: %2; color: %1; border: none;"
            " border-bottom: 1px solid %3; padding: 4px 8px; }"
            // The name completion is an open list as a drop-down's: white in both themes.
            " #fileNameCompletion { background: %6; color: %7; border: 1px solid %8;"
            " outline: 0px; }"
            " #fileNameCompletion QScrollBar::handle { background: %9; }\n")
            .arg(css(text), css(list), css(theme_style::color(theme, Role::ControlLine)),
                 css(action), css(theme_style::readableInk(action)), css(paper),
                 css(theme_style::color(Role::FieldText)), css(theme_style::color(Role::FieldEdge)),
                 css(theme_style::color(Role::TableText))));
}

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
    // "Images", not the two dozen patterns that would be cut in the field.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    useTheme(dialog, theme_in_force::get());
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
