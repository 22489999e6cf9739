/*
 * Qt Test checks for the app's widgets and theme helpers: theme modes, snack bars, the loading
 * dialog, store logos, image slots, chips' ink, question dialogs, layout breakpoints and
 * drop-downs. Each slot ending in _data fills a table of rows, and the matching slot reads one row
 * per run with QFETCH. The helpers in the anonymous namespace build PNG bytes, pin the platform
 * brightness for a scope, feed store_logo a network loader that either yields a picture or throws,
 * and find the loading dialog that is showing. The store logo tests set a global loader and clear
 * it again at their end, and the failing loader counts its calls in a global counter.
 */
#include "await.h"
#include "contrast_check.h"
#include "gallery.h"
#include "picture_files.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/scale_layer.h"
#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/picked_picture.h"
#include "schema/store_schema.h"
#include "views/register/item/image_picker.h"
#include "widget/chip.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/confirm_dialog.h"
#include "widget/controls.h"
#include "widget/form_drop_down.h"
#include "widget/loading_dialog.h"
#include "widget/my_image_picker.h"
#include "widget/record_picture.h"
#include "widget/store_logo.h"
#include "widget/truthy_snackbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace vantro_test;

namespace {
// Encodes an image filled with one colour as PNG bytes in memory, 8x8 unless a size is given, so
// tests have valid picture data without any file.
QByteArray pngBytes(const QColor &color, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and must be open for writing before save, or no PNG data would
    // be written.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Scoped override of the brightness ThemeProvider reads. The destructor passes std::nullopt to
// drop the override, so later tests see the real platform again.
struct PlatformBrightness
{
    explicit PlatformBrightness(bool dark) { ThemeProvider::setPlatformBrightnessForTesting(dark); }
    ~PlatformBrightness() { ThemeProvider::setPlatformBrightnessForTesting(std::nullopt); }
};

// Loader that ignores the address and returns red PNG bytes at once, so a logo with a Network
// source can replace its placeholder without a download.
QCoro::Task<QByteArray> redPicture(QString url)
{
    Q_UNUSED(url);
    co_return pngBytes(Qt::red);
}

// How many downloads failingDownload has refused.
int failedDownloads = 0;

// Loader that counts each call and then throws. The co_return makes the function a coroutine, so
// the exception is stored in the returned task rather than thrown at the call.
QCoro::Task<QByteArray> failingDownload(QString url)
{
    Q_UNUSED(url);
    ++failedDownloads;
    throw std::runtime_error("offline");
    co_return QByteArray();
}

// Returns the first visible LoadingDialog among the top-level windows, or nullptr when none is
// showing, so tests can wait for the dialog to go with QTRY_VERIFY(!openDialog()).
loading_dialog::LoadingDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<loading_dialog::LoadingDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Work that fails while its progress dialog is open.
void failingWork(QWidget *context, const ThemeProvider &theme)
{
    // The handle lives on this stack frame; the throw below unwinds it, and the test then expects
    // the dialog to be gone.
    auto dialog = loading_dialog::showMDialog(context, theme, "deleting product...");
    // QVERIFY returns from this function on failure, which would skip the throw and also fail the
    // VERIFY_THROWS in the caller.
    QVERIFY(dialog.isOpen());
    throw std::runtime_error("database is locked");
}
} // namespace

// Each private slot runs as one test; a slot named with _data supplies the rows for the slot of
// the same name without the suffix.
class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Columns: platform brightness, requested mode (-1 leaves the default, 0 asks for light, 1 for
    // dark), expected darkness and expected status bar colour. The status bar follows the resolved
    // darkness, not the platform: a dark platform in light mode gets the light colour.
    void themeMode_data()
    {
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("statusBar");
        QTest::newRow("follows a dark platform") << true << -1 << true << QColor(0xFF000000);
        QTest::newRow("follows a light platform") << false << -1 << false << QColor(0xFF0D47A1);
        QTest::newRow("light on a dark platform") << true << 0 << false << QColor(0xFF0D47A1);
        QTest::newRow("dark on a light platform") << false << 1 << true << QColor(0xFF000000);
    }

    void themeMode()
    {
        QFETCH(bool, platformDark);
        QFETCH(int, mode);
        QFETCH(bool, dark);
        QFETCH(QColor, statusBar);
        // Constructed before the provider, so the provider sees this row's platform brightness.
        PlatformBrightness platform(platformDark);
        ThemeProvider theme;
        // A new provider starts at -1, which follows the platform.
        QCOMPARE(theme.mode, -1);
        // setMode takes a bool, so mode == 1 maps 1 to dark and 0 to light; -1 calls nothing.
        if (mode != -1)
            theme.setMode(mode == 1);
        QCOMPARE(theme.getMode(), dark);
        QCOMPARE(theme.getTheme().dark, dark);
        QCOMPARE(theme.getTheme().primaryColor, dark ? QColor(0xFF212121) : QColor(0xFF1565C0));
        const SystemBarStyle style = theme.getSystemStyle();
        QCOMPARE(style.statusBarColor, statusBar);
        // The navigation bar and both icon settings stay the same in every mode.
        QCOMPARE(style.navigationBarColor, QColor(0xFF000000));
        QVERIFY(style.statusIconsLight && style.navigationIconsLight);
    }

    void setModeNotifies()
    {
        ThemeProvider theme;
        // Spies on the changed signal the provider inherits from ChangeNotifier.
        QSignalSpy spy(&theme, &ChangeNotifier::changed);
        theme.setMode(false);
        theme.setMode(true);
        // Both calls notify, one signal each, and the stored int mode becomes 1 after
        // setMode(true).
        QCOMPARE(spy.count(), 2);
        QCOMPARE(theme.mode, 1);
    }

    // Background depends on both the mode and the result; every row expects a white foreground.
    void snackBarColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QColor>("background");
        QTest::newRow("success, light") << false << true << QColor(0xFF1565C0);
        QTest::newRow("success, dark") << true << true << QColor(0xFF212121);
        QTest::newRow("error, light") << false << false << QColor(0xFFD32F2F);
        QTest::newRow("error, dark") << true << false << QColor(0xFFB71C1C);
    }

    void snackBarColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, ok);
        QFETCH(QColor, background);
        ThemeProvider theme;
        theme.setMode(dark);
        // buildSnackBar is checked on its returned colours alone, without showing anything.
        const auto bar = truthy_snackbar::buildSnackBar(theme, QString("Saved"), ok);
        QCOMPARE(bar.background, background);
        QCOMPARE(bar.foreground, QColor(Qt::white));
        QCOMPARE(bar.ok, ok);
    }

    void snackBarShowsAtTheBottomAndCutsAfterThreeLines()
    {
        ThemeProvider theme;
        QWidget page;
        page.resize(400, 600);
        // Shown so that the snack bar's geometry is laid out against a real page size.
        page.show();
        // Empties the message log that lastMessages reads, so the count of three below starts from
        // zero.
        truthy_snackbar::clearMessages();

        QString longText;
        // Sixty words, "word0 " to "word59 ", are too long for three lines at a width of 400.
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral("word%1 ").arg(i);
        auto *view = truthy_snackbar::show(&page, theme, longText, false);
        QCOMPARE(view->parentWidget(), &page);
        QCOMPARE(view->shownLineCount(), 3);
        QVERIFY(view->shownText().size() < longText.size());
        // The first shown line must begin the original text, so the cut falls at the end, not the
        // start.
        QVERIFY(longText.startsWith(view->shownText().section('\n', 0, 0)));
        // bottom() is inclusive, so height - 1 means flush with the page's lower edge.
        QCOMPARE(view->geometry().bottom(), page.height() - 1);
        QCOMPARE(view->width(), page.width());

        // Explicit line breaks count as lines; an absent text reads "null".
        view = truthy_snackbar::show(&page, theme, QString("a\nb\nc\nd\ne"), true);
        // Five one-letter lines in, the first three shown.
        QCOMPARE(view->shownText(), QString("a\nb\nc"));
        // A missing text is logged as "null", as the check below expects.
        truthy_snackbar::show(&page, theme, std::nullopt, true);
        const auto messages = truthy_snackbar::lastMessages();
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.last().text, QString("null"));
        // The first logged message is the long one, shown with ok false.
        QCOMPARE(messages.first().ok, false);
        // One message at a time.
        QTRY_COMPARE(page.findChildren<truthy_snackbar::SnackBarView *>().size(), 1);
    }

    // The dialog stays until its handle closes it, and an exception thrown while it is open still
    // takes it away.
    void loadingDialogIsClosedOnlyByItsCaller()
    {
        ThemeProvider theme;
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            // Scoped in braces so the handle is gone before the failing-work case checks for a
            // dialog.
            auto handle = loading_dialog::showMDialog(&window, theme, "please wait...");
            auto *dialog = openDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->text(), QString("please wait..."));
            QVERIFY(dialog->isModal());
            // Plain text format, so the message is never read as rich text.
            QCOMPARE(dialog->findChild<QLabel *>("loadingText")->textFormat(), Qt::PlainText);
            // Neither Escape nor a close request takes it away.
            QTest::keyClick(dialog, Qt::Key_Escape);
            // A close request the dialog must refuse.
            dialog->close();
            // Lets the key press and close request be processed before the handle is checked.
            drainEvents();
            QVERIFY(handle.isOpen());
            handle.close();
            QVERIFY(!handle.isOpen());
            // QTRY_ because the dialog may go only after events are processed.
            QTRY_VERIFY(!openDialog());
        }

        // A failing operation closes it on its way out.
        VERIFY_THROWS(failingWork(&window, theme), std::runtime_error);
        // The dialog opened inside failingWork must be gone after the exception leaves it.
        QTRY_VERIFY(!openDialog());
    }

    // The progress text and the count under it are shown whole, also once
    // the count grows wider than the text (the restore's).
    void loadingDialogShowsItsTextWhole()
    {
        ThemeProvider theme;
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A long progress text, so the first detail is shorter than it and the second wider.
        auto handle =
            loading_dialog::showMDialog(&window, theme, "Product data restore in progress...");
        auto *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Each detail is set in turn and both labels are checked after each.
        for (const QString detail : {"4,753 records read (2.1 MB of 13.7 MB)",
                                     "124,753 records read (212.1 MB of 913.7 MB)"}) {
            dialog->setDetail(detail);
            // The detail label is waited on until it shows after setDetail.
            QTRY_VERIFY(dialog->findChild<QLabel *>("loadingDetail")->isVisible());
            for (const char *name : {"loadingText", "loadingDetail"}) {
                auto *label = dialog->findChild<QLabel *>(name);
                // A label passes when it is at least as tall as its wrapped text needs at its
                // current width and no narrower than its minimum size hint; a failure reports the
                // name, size and needed height.
                QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()) &&
                                 label->width() >= label->minimumSizeHint().width(),
                             qPrintable(QStringLiteral("%1: %2x%3, needs %4")
                                            .arg(name)
                                            .arg(label->width())
                                            .arg(label->height())
                                            .arg(label->heightForWidth(label->width()))));
            }
        }
    }

    // Rows: logo text, url flag, expected source and whether the placeholder shows. As the rows
    // expect, Network needs the flag true and a non-empty text; http text without the flag is not
    // Network, "null" counts as no logo, a missing flag gives the placeholder even for valid
    // base64, and bad base64 keeps the Base64 source but shows the placeholder.
    void storeLogo_data()
    {
        QTest::addColumn<std::optional<QString>>("logo");
        QTest::addColumn<std::optional<bool>>("url");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("placeholder");
        // A real PNG encoded as base64, so the Base64 row decodes to an image.
        const QString base64 = QString::fromLatin1(pngBytes(Qt::blue).toBase64());
        using S = StoreLogo::Source;
        QTest::newRow("address with url flag")
            << std::optional<QString>("https://img.example/l.png") << std::optional<bool>(true)
            << int(S::Network) << false;
        QTest::newRow("base64 with url false")
            << std::optional<QString>(base64) << std::optional<bool>(false) << int(S::Base64)
            << false;
        QTest::newRow("http text with url false")
            << std::optional<QString>("http://img.example/l.png") << std::optional<bool>(false)
            << int(S::Placeholder) << true;
        QTest::newRow("null text") << std::optional<QString>("null") << std::optional<bool>(false)
                                   << int(S::Placeholder) << true;
        QTest::newRow("empty text with url flag")
            << std::optional<QString>("") << std::optional<bool>(true) << int(S::Placeholder)
            << true;
        QTest::newRow("no logo") << std::optional<QString>() << std::optional<bool>(false)
                                 << int(S::Placeholder) << true;
        QTest::newRow("url flag absent") << std::optional<QString>(base64) << std::optional<bool>()
                                         << int(S::Placeholder) << true;
        QTest::newRow("bad base64") << std::optional<QString>("%%%not base64")
                                    << std::optional<bool>(false) << int(S::Base64) << true;
    }

    void storeLogo()
    {
        QFETCH(std::optional<QString>, logo);
        QFETCH(std::optional<bool>, url);
        QFETCH(int, source);
        QFETCH(bool, placeholder);
        // Network sources get the red picture from this loader instead of downloading.
        store_logo::setNetworkLoader(redPicture);
        StoreSchema store;
        store.logo = logo;
        store.url = url;
        // The test owns the returned widget and deletes it at the end of the run.
        std::unique_ptr<StoreLogo> widget(store_logo::getStoreLogo(&store));
        QCOMPARE(int(widget->source()), source);
        // A network logo loads asynchronously, so the test waits for the red picture to replace
        // the placeholder before comparing.
        if (widget->source() == StoreLogo::Source::Network)
            QTRY_VERIFY(!widget->showsPlaceholder());
        QCOMPARE(widget->showsPlaceholder(), placeholder);
        // Only the placeholder is fitted whole; a logo covers its box.
        QCOMPARE(widget->isFitted(), placeholder);
        // Each row has an image, the placeholder or the logo.
        QVERIFY(!widget->image().isNull());
        // Clears the loader so later tests do not receive the red picture.
        store_logo::setNetworkLoader({});
    }

    void storeLogoWithoutStoreOrDownload()
    {
        // A null store gives the placeholder.
        std::unique_ptr<StoreLogo> none(store_logo::getStoreLogo(nullptr));
        QVERIFY(none->showsPlaceholder());
        // The placeholder keeps its resource image's own size.
        QCOMPARE(none->image().size(), QImage(":/assets/images/placeholder.jpg").size());
        // Across a wide banner the square placeholder shows whole, centred on
        // its own corner colour, not blown up to the banner's width.
        none->resize(600, 100);
        // The placeholder is fitted to the 100 px height: a 100 px square centred in 600 px spans
        // x 250 to 349, so all four sample points lie in the side margins and must match the
        // image's corner colour.
        const QImage banner = none->grab().toImage();
        const QColor corner = none->image().pixelColor(0, 0);
        for (const int x : {0, 100, 499, 599})
            QCOMPARE(banner.pixelColor(x, 50), corner);

        // A failed download keeps the placeholder.
        store_logo::setNetworkLoader(failingDownload);
        StoreSchema store;
        store.logo = QString("https://img.example/l.png");
        store.url = true;
        // Reset before the widget is made, so exactly one failed call is counted.
        failedDownloads = 0;
        std::unique_ptr<StoreLogo> logo(store_logo::getStoreLogo(&store));
        // waitUntil sees the loader called once; drainEvents then lets the failed task's
        // continuation run before the placeholder is checked.
        QVERIFY(waitUntil([] { return failedDownloads == 1; }));
        drainEvents();
        QVERIFY(logo->showsPlaceholder());
        store_logo::setNetworkLoader({});
    }

    void imageSlots()
    {
        ThemeProvider theme;
        int picks = 0;
        int shots = 0;
        // The first action counts camera shots, the second file picks, as the two clicks below
        // show.
        MyImagePicker picker(
            theme, [&] { ++shots; }, [&] { ++picks; });
        picker.show();
        QCOMPARE(picker.previewText(), QString("No image selected"));
        QVERIFY(!picker.hasPicture());
        QTest::mouseClick(picker.findChild<QToolButton *>("pickFromFileButton"), Qt::LeftButton);
        QTest::mouseClick(picker.findChild<QToolButton *>("takePictureButton"), Qt::LeftButton);
        QCOMPARE(picks, 1);
        QCOMPARE(shots, 1);
        // The preview is a fixed 150x150 square.
        QCOMPARE(picker.findChild<QLabel *>("imagePreview")->size(), QSize(150, 150));
        // The two buttons: one width and one gap between them on every form.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *file = picker.findChild<QToolButton *>("pickFromFileButton");
        auto *camera = picker.findChild<QToolButton *>("takePictureButton");
        QCOMPARE(file->width(), camera->width());
        // The camera button sits below the file button; bottom() is inclusive, so y - bottom - 1
        // counts the empty pixels between them.
        QCOMPARE(camera->y() - file->geometry().bottom() - 1, ImageSlot::kButtonGap);

        // The screen stores the picked bytes and rebuilds the slot.
        picker.setImageBytes(pngBytes(Qt::green, QSize(300, 200)));
        QVERIFY(picker.hasPicture());
        QVERIFY(picker.previewText().isEmpty());
        // Bytes that decode to no picture return the slot to the no-image text.
        picker.setImageBytes(QByteArray("not a picture"));
        QCOMPARE(picker.previewText(), QString("No image selected"));

        // Empty actions and initial logo bytes: the slot starts with a picture.
        LogoPicker logo(theme, {}, {}, pngBytes(Qt::red));
        QVERIFY(logo.hasPicture());
        // Slots without actions do nothing when pressed.
        QTest::mouseClick(logo.findChild<QToolButton *>("takePictureButton"), Qt::LeftButton);
    }

    // A photo kept as it was picked keeps its orientation tag: the screens
    // turn it the way it was taken, as browsers and phones do.
    void keptPhotoShowsUpright()
    {
        // A 160x120 JPEG carrying an orientation tag; the expected 120x160 below shows the tag
        // turns it a quarter.
        const QByteArray bytes =
            vantro_test::withOrientation(vantro_test::quartersJpeg(160, 120), 6);
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        // fit returns the bytes unchanged here, so the tag survives.
        QCOMPARE(picked.bytes, bytes);

        RecordPicture picture;
        picture.setPictureText(QString::fromLatin1(picked.bytes.toBase64()));
        QCOMPARE(picture.image().size(), QSize(120, 160));
        // quarters summarises the four quadrants' colours; the turned picture must match the
        // expected layout.
        QCOMPARE(vantro_test::quarters(picture.image()), QString("brwg"));

        ThemeProvider theme;
        MyImagePicker picker(theme, {}, {});
        picker.setImageBytes(picked.bytes);
        // The preview label must show the same upright layout as RecordPicture.
        const QPixmap shown = picker.findChild<QLabel *>("imagePreview")->pixmap();
        QCOMPARE(vantro_test::quarters(shown.toImage()), QString("brwg"));
    }

    // Rows: fill, preferred ink (an invalid colour means none), expected ink and the card the chip
    // marks (invalid when none). A preferred ink too faint on its fill gives way to black or
    // white, as the first and third rows show.
    void chipInk_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("preferred"); // invalid: none
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("card"); // the card the chip marks, 3:1 from it; invalid: none
        const QColor black(0xFF000000);
        const QColor white(0xFFFFFFFF);
        const QColor none;
        QTest::newRow("error red on red 100 falls back")
            << QColor(0xFFFFCDD2) << QColor(0xFFD32F2F) << black << none;
        QTest::newRow("red 900 on red 100 is kept")
            << QColor(0xFFFFCDD2) << QColor(0xFFB71C1C) << QColor(0xFFB71C1C) << none;
        QTest::newRow("white on teal accent") << QColor(0xFF64FFDA) << white << black << none;
        QTest::newRow("white on grey 500") << QColor(0xFF9E9E9E) << white << black << none;
        // A conversation's unread mark stands out from its card: its "1"
        // black on the teal accent in dark, white on blue 800 in light.
        for (const bool dark : {true, false})
            QTest::addRow("the unread mark, %s", dark ? "dark" : "light")
                << theme_style::color(theme_style::Role::UnreadBadge, dark) << none
                << (dark ? black : white) << theme_style::color(theme_style::Role::Card, dark);
        // Red on grey 600 falls back to white rather than black.
        QTest::newRow("red on grey 600")
            << QColor(0xFF757575) << QColor(0xFFD32F2F) << white << none;
        QTest::newRow("none on red 700") << QColor(0xFFD32F2F) << none << white << none;
        QTest::newRow("none on green 500") << QColor(0xFF4CAF50) << none << black << none;
    }

    // A chip keeps the ink it prefers only where it reads on the fill.
    void chipInk()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, preferred);
        QFETCH(QColor, ink);
        QFETCH(QColor, card);
        Chip chip(QStringLiteral("chip"));
        chip.setText(QStringLiteral("Due $5.00"));
        // An invalid preferred colour leaves the choice to the chip alone.
        chip.setColors(fill, preferred);
        QCOMPARE(chip.ink(), ink);
        // Whatever ink is chosen must reach the minimum contrast against the fill.
        QVERIFY(theme_style::contrast(fill, ink) >= theme_style::kMinContrast);
        // Polishing applies the style, so the palette then carries the chosen ink.
        chip.ensurePolished();
        QCOMPARE(chip.palette().color(QPalette::WindowText), ink);
        // Only the unread-mark rows carry a card; the mark must stand 3:1 from it.
        if (card.isValid())
            QVERIFY2(theme_style::contrast(fill, card) >= 3.0, qPrintable(fill.name()));
    }

    // Whatever the fill, the chosen ink stands at least 4.5:1 from it.
    void inkReadsOnEveryFill()
    {
        // Steps of 15 from 0 reach 255 exactly: 18 values per channel, 5832 fills in all.
        for (int r = 0; r < 256; r += 15) {
            for (int g = 0; g < 256; g += 15) {
                for (int b = 0; b < 256; b += 15) {
                    const QColor fill(r, g, b);
                    // The same red is preferred on every fill, so the fallback path is tested
                    // wherever red reads too faint.
                    const QColor ink = theme_style::inkOn(fill, QColor(0xFFD32F2F));
                    QVERIFY2(theme_style::contrast(fill, ink) >= theme_style::kMinContrast,
                             qPrintable(fill.name()));
                }
            }
        }
    }

    void questionDialogs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("deleteDialog");
        QTest::newRow("question, light") << false << false;
        QTest::newRow("question, dark") << true << false;
        QTest::newRow("deletion, light") << false << true;
        QTest::newRow("deletion, dark") << true << true;
    }

    // A question takes its mode's panel, its texts read on it, "YES" carries
    // the destructive emphasis and Enter answers the secondary "NO".
    void questionDialogs()
    {
        QFETCH(bool, dark);
        QFETCH(bool, deleteDialog);
        ThemeProvider theme;
        theme.setMode(dark);
        QWidget host;
        host.resize(800, 600);
        host.show();
        std::optional<bool> answer;
        std::exception_ptr error;
        bool done = false;
        // capture stores the dialog's answer or exception and sets done when it finishes, while
        // the test drives the dialog meanwhile.
        detail::capture<bool>(
            deleteDialog ? ConfirmDeleteDialog::ask(&host, theme, "Delete Milk?", "Stock goes too")
                         : confirm_dialog::ask(&host, theme, "Delete Milk?"),
            &answer, &error, &done);
        DialogFrame *dialog = nullptr;
        // The frame appears asynchronously as a child of host, so the test waits until it is
        // visible.
        QVERIFY(waitUntil([&] {
            dialog = host.findChild<DialogFrame *>();
            return dialog && dialog->isVisible();
        }));
        const QColor panel = theme_style::color(theme.getTheme(), theme_style::Role::DialogPanel);
        const QImage shown = dialog->grab().toImage();
        // Sampled halfway into the padding, halfway down, where only the panel should show.
        QCOMPARE(shown.pixelColor(DialogFrame::kPadding / 2, dialog->height() / 2), panel);
        // pictureFindings reports text too faint on the grabbed picture; the list must be empty.
        const QStringList faint = pictureFindings(dialog, shown);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join("; ")));
        for (QLabel *text : dialog->findChildren<QLabel *>())
            QVERIFY(text->geometry().left() >= DialogFrame::kPadding);
        auto *yes =
            dialog->findChild<QPushButton *>(deleteDialog ? "confirmYesButton" : "yesButton");
        auto *no = dialog->findChild<QPushButton *>(deleteDialog ? "confirmNoButton" : "noButton");
        QCOMPARE(yes->property(controls::kControlProperty).toString(), QString("destructive"));
        QCOMPARE(no->property(controls::kControlProperty).toString(), QString("secondary"));
        QCOMPARE(yes->accessibleName(), QString("YES"));
        // NO stands left of YES.
        QVERIFY(no->geometry().right() < yes->geometry().left()); // the action last
        // Return answers the default NO, so the captured answer is false.
        QTest::keyClick(dialog, Qt::Key_Return);
        // Waits, bounded by 5000, for the dialog's task to finish before the answer is read.
        detail::spinUntil(done, 5000);
        QCOMPARE(answer, std::optional<bool>(false));
    }

    // Rows: window width and expected logical width. The rows expect widths from TABLET up to just
    // below DESKTOP to scale down to 800 (1000 gives 800 at scale 1.25), and those at 4K and above
    // to 2460 (3840 gives about 1.561); the other rows keep their width at scale 1.
    void breakpoints_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("logical");
        QTest::newRow("below MOBILE") << 300 << 300;
        QTest::newRow("MOBILE") << 350 << 350;
        QTest::newRow("just below TABLET") << 799 << 799;
        QTest::newRow("TABLET") << 800 << 800;
        QTest::newRow("TABLET scaled") << 1000 << 800;
        QTest::newRow("just below DESKTOP") << 1199 << 800;
        QTest::newRow("DESKTOP") << 1200 << 1200;
        QTest::newRow("just below 4K") << 2459 << 2459;
        QTest::newRow("4K") << 2460 << 2460;
        QTest::newRow("4K scaled") << 3840 << 2460;
    }

    void breakpoints()
    {
        QFETCH(int, window);
        QFETCH(int, logical);
        const LogicalSize size = ScaleLayer::logicalSizeFor(window, ScaleLayer::appBreakpoints());
        QCOMPARE(size.width, logical);
        // Scale is window over logical, exactly 1 where the width is kept.
        QCOMPARE(size.scale, qreal(window) / logical);
    }

    // An open drop-down shows whole rows under the field: all of a short list,
    // eight of a long one with a scroll bar, never a cut row nor a scroll
    // arrow. The field's own box and a dialog's field (setField) alike.
    void openDropDownShowsWholeRows_data()
    {
        QTest::addColumn<bool>("dialogField");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("shown");
        QTest::newRow("box, two") << false << 2 << 2;
        QTest::newRow("box, thirty") << false << 30 << FormDropDown::kVisibleRows;
        QTest::newRow("dialog, two") << true << 2 << 2;
        QTest::newRow("dialog, thirty") << true << 30 << FormDropDown::kVisibleRows;
    }
    void openDropDownShowsWholeRows()
    {
        QFETCH(bool, dialogField);
        QFETCH(int, names);
        QFETCH(int, shown);
        QWidget page;
        page.resize(600, 900);
        auto *column = new QVBoxLayout(&page);
        auto *dropDown = new FormDropDown;
        dropDown->setObjectName("customers");
        // fieldBox wraps the drop-down in a labelled box parented to the page.
        column->addWidget(FormDropDown::fieldBox("Customer", dropDown, &page));
        column->addStretch(1);
        // Turns the drop-down into the dialog's kind of field before items are added.
        if (dialogField)
            controls::setField(dropDown);
        for (int i = 0; i < names; ++i)
            dropDown->addItem(QString("Customer %1").arg(i + 1));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        dropDown->showPopup();
        QAbstractItemView *view = dropDown->view();
        // The popup opens asynchronously, so the test waits until its list is visible.
        QVERIFY(waitUntil([&] { return view->isVisible(); }));
        const QRect port = view->viewport()->rect();
        int whole = 0;
        // Each row is either wholly inside the viewport or clear of it; a row partly inside fails
        // with its span and the list height.
        for (int row = 0; row < names; ++row) {
            const QRect rect = view->visualRect(dropDown->model()->index(row, 0));
            if (port.contains(rect))
                ++whole;
            else
                QVERIFY2(!port.intersects(rect),
                         qPrintable(QString("row %1 at %2..%3 cut by a list of %4 px")
                                        .arg(row)
                                        .arg(rect.top())
                                        .arg(rect.bottom())
                                        .arg(port.height())));
        }
        QCOMPARE(whole, shown);
        // The scroll bar shows only when rows are hidden: 30 names against kVisibleRows.
        QCOMPARE(view->verticalScrollBar()->isVisible(), names > shown);
        // The list lives in its own popup window; its scroller children must stay hidden, and its
        // top must be no more than a pixel above the field's bottom edge.
        const QWidget *listWindow = view->window();
        for (const QWidget *part : listWindow->findChildren<QWidget *>()) {
            if (QByteArray(part->metaObject()->className()).contains("Scroller"))
                QVERIFY(!part->isVisible());
        }
        // The list opens under the field, not over it.
        QVERIFY(listWindow->geometry().top() >=
                dropDown->mapToGlobal(QPoint(0, dropDown->height())).y() - 1);
        dropDown->hidePopup();
    }
};

VANTRO_TEST_MAIN(TestWidgets)
#include "test_widgets.moc"
