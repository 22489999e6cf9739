#include "gallery.h"

#include "accessibility_check.h"
#include "app/start_screen.h"
#include "app_fixture.h"
#include "await.h"
#include "button_check.h"
#include "contrast_check.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "edge_check.h"
#include "layout_check.h"
#include "paint_record.h"
#include "tab_chain_check.h"
#include "ui_actions.h"
#include "way_out_check.h"

#include <QAbstractAnimation>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QtTest>

namespace vantro_test {
namespace {
// The screens' pictures go to build/gallery, the checks' own fixtures to
// build/gallery-checks: the build folder is the nearest one above the test
// program that holds CMakeCache.txt.
const QString kScreensFolder = QStringLiteral("gallery");
const QString kFixturesFolder = QStringLiteral("gallery-checks");

QDir galleryDir(const QString &folder)
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists("CMakeCache.txt") && dir.cdUp()) {
    }
    dir.mkpath(folder);
    dir.cd(folder);
    return dir;
}
// Waits until the application is idle (no rebuild or resize pending, no
// load on the wire, queued work run), then for every animation under the
// widgets (a side-bar entry's fade, a swipe) to reach its end, so that a
// picture never shows a colour half way.
void settleAnimations(const QList<QWidget *> &roots)
{
    const bool idle = waitUntil([&roots] {
        drainEvents();
        for (QWidget *root : roots) {
            if (workPending(root->window()))
                return false;
        }
        return waitForLoadsToEnd(0);
    });
    if (!idle)
        qWarning("the application was still busy when the picture was taken");
    const bool ended = waitUntil([&roots] {
        for (QWidget *root : roots) {
            const auto animations = root->findChildren<QAbstractAnimation *>();
            for (const QAbstractAnimation *animation : animations) {
                if (animation->state() == QAbstractAnimation::Running)
                    return false;
            }
        }
        return true;
    });
    if (!ended)
        qWarning("an animation was still running when the picture was taken");
    // The last frame's paint.
    QCoreApplication::processEvents();
}
// How the picture checks act: "report" prints what they find and lets the
// test pass (for a sweep in progress), "off" skips them; anything else fails.
QByteArray checksMode()
{
    return qgetenv("VANTRO_GALLERY_CHECKS");
}

// Pages laid out small and scaled up are checked unscaled, from their own
// window inside the scaling view.
QList<QWidget *> scaledPages(QWidget *root)
{
    QList<QWidget *> pages;
    QList<QGraphicsView *> views = root->findChildren<QGraphicsView *>();
    if (auto *own = qobject_cast<QGraphicsView *>(root))
        views.prepend(own);
    for (QGraphicsView *view : std::as_const(views)) {
        if (!view->isVisible() || !view->scene())
            continue;
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
            if (proxy && proxy->isVisible() && proxy->widget())
                pages << proxy->widget();
        }
    }
    return pages;
}

// Fails on the findings, each naming its picture, or prints them in report mode.
void report(const QStringList &found)
{
    if (found.isEmpty())
        return;
    if (checksMode() == "report") {
        for (const QString &line : std::as_const(found))
            qInfo().noquote() << "gallery finding:" << line;
        return;
    }
    const QByteArray message = QStringLiteral("%1 picture check finding(s):\n    %2")
                                   .arg(found.size())
                                   .arg(found.join(QStringLiteral("\n    ")))
                                   .toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

// Checks the picture of `root` (and of the scaled pages it shows), and
// reports or fails on what the checks find.
void checkPicture(QWidget *root, const QImage &image, const QString &name)
{
    const QByteArray mode = checksMode();
    if (mode == "off")
        return;
    QStringList found;
    for (const QString &line : pictureFindings(root, image))
        found << name + QStringLiteral(": ") + line;
    for (QWidget *page : scaledPages(root)) {
        for (const QString &line : pictureFindings(page, page->grab().toImage()))
            found << name + QStringLiteral(" (unscaled): ") + line;
    }
    report(found);
}

// Writes the picture, and checks that every control it shows is named for
// screen readers too; then runs the picture checks on `root` as `checked`
// shows it.
void saveAndCheck(const QImage &image, const QString &name, QWidget *root, const QImage &checked,
                  const QString &folder = kScreensFolder)
{
    const QString path = galleryDir(folder).filePath(name + ".png");
    if (!image.save(path))
        qWarning().noquote() << "could not write" << path;
    const QStringList unnamed = unnamedControls();
    if (!unnamed.isEmpty()) {
        const QByteArray message = QStringLiteral("%1: controls without an accessible name: %2")
                                       .arg(name, unnamed.join(QStringLiteral(", ")))
                                       .toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
    checkPicture(root, checked, name);
}
} // namespace

namespace {
// The open lists of the drop-downs and the name completions of the fields
// under `root`: windows of their own.
QList<QWidget *> openLists(QWidget *root)
{
    QList<QWidget *> lists;
    for (QComboBox *dropDown : root->findChildren<QComboBox *>()) {
        if (dropDown->view() && dropDown->view()->isVisible())
            lists << dropDown->view()->window();
    }
    for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
        QCompleter *completion = field->completer();
        if (completion && completion->popup()->isVisible())
            lists << completion->popup()->window();
    }
    return lists;
}
} // namespace

QStringList pictureFindings(QWidget *root, const QImage &picture)
{
    // An open list is read as it shows, before the focus is moved about: its
    // rows, its current row and its scroll bar.
    QStringList found;
    for (QWidget *list : openLists(root)) {
        const QImage shown = list->grab().toImage();
        const PaintRecord listRecord = recordPainting(list);
        for (const QString &line :
             contrastFindings(list, shown, listRecord) + edgeFindings(list, shown))
            found << QStringLiteral("open list: ") + line;
    }
    // One check after the other, in this order (the operands of one `+`
    // run in no fixed order): first those that read the window as the
    // picture shows it, then those that move the focus about, which may
    // scroll a list while they run and put it back when done.
    const PaintRecord record = recordPainting(root);
    found += contrastFindings(root, picture, record);
    found += layoutFindings(root, record);
    found += emptyBandFindings(root, picture);
    found += wayOutFindings(root, record);
    found += edgeFindings(root, picture);
    found += buttonFindings(root, picture);
    found += focusFindings(root);
    found += tabChainFindings(root);
    return found;
}

QImage renderGallery(AppFixture &f, const QString &name)
{
    return renderGalleryWidget(&f.window(), name);
}

QImage renderGalleryWidget(QWidget *widget, const QString &name)
{
    settleAnimations({widget});
    const QImage image = widget->grab().toImage();
    saveAndCheck(image, name, widget, image);
    return image;
}

QImage renderCheckFixture(QWidget *widget, const QString &name)
{
    settleAnimations({widget});
    const QImage image = widget->grab().toImage();
    saveAndCheck(image, name, widget, image, kFixturesFolder);
    return image;
}

QImage renderGalleryWithDialog(AppFixture &f, QWidget *dialog, const QString &name)
{
    settleAnimations({&f.window(), dialog});
    QImage image = f.window().grab().toImage();
    {
        QPainter painter(&image);
        const QPoint at = dialog->mapToGlobal(QPoint()) - f.window().mapToGlobal(QPoint());
        painter.fillRect(image.rect(), QColor(0, 0, 0, 0x60));
        painter.drawPixmap(at, dialog->grab());
        // A drop-down list or a name completion open over the dialog, where it stands.
        for (QWidget *list : openLists(dialog))
            painter.drawPixmap(list->mapToGlobal(QPoint()) - f.window().mapToGlobal(QPoint()),
                               list->grab());
    }
    // What lies under the dialog is shaded and out of reach: the dialog is
    // checked, and under it only that no list hides a line below an empty
    // band (what the checks did to the window before would show there).
    saveAndCheck(image, name, dialog, dialog->grab().toImage());
    if (checksMode() != "off") {
        QStringList under;
        for (const QString &line : emptyBandFindings(&f.window(), f.window().grab().toImage()))
            under << name + QStringLiteral(" (under the dialog): ") + line;
        report(under);
    }
    return image;
}

void addGalleryRows(bool scaled)
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QList<QSize> sizes{QSize(1280, 800), QSize(600, 900)};
    if (scaled)
        sizes << QSize(1000, 700);
    for (const QSize size : std::as_const(sizes)) {
        for (const bool dark : {false, true}) {
            const QString name = QStringLiteral("%1x%2_%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(dark ? "dark" : "light");
            QTest::newRow(qPrintable(name)) << size << dark;
        }
    }
}
bool openGalleryShell(AppFixture &f)
{
    if (!f.waitForState(Home::State::Entry))
        return false;
    const QSize size = f.window().size();
    QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));
    f.setStore(QStringLiteral("s1"), QStringLiteral("Corner Shop"));
    if (!f.waitForState(Home::State::Shell))
        return false;
    StoreProvider &stores = f.providers().storeProvider();
    stores.store->currency = QStringLiteral("$");
    stores.store->address = QStringLiteral("12 Market Street");
    stores.store->mobile = QStringLiteral("+1 555 0100");
    return true;
}

} // namespace vantro_test
