/*
 * Qt Test cases drive the category list screen and the category edit form against a shared fixture
 * made of a service double, a local database, a picture host and a recorder of route switches.
 * Each test seeds records on the service double, opens a screen through the helpers and presses
 * its buttons. It then checks the recorded route switches, the shown messages, the local rows, the
 * category provider and the requests sent. init starts the fixture before every test and cleanup
 * stops it after, so no seeded record, held picture or recorded switch carries into the next test.
 */
#include "await.h"
#include "picture_host.h"
#include "prepared_image_chooser.h"
#include "product_fixture.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/category_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "views/category/item/category_image_picker.h"
#include "views/category/item/category_item.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/category/screen/category_screen.h"
#include "views/components/form_field.h"
#include "views/components/grid_rule.h"
#include "views/components/record_grid_view.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/loading_dialog.h"
#include "widget/record_picture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::messages;
using vantro_test::openConfirmDialog;
using vantro_test::PictureHost;
using vantro_test::pngBytes;
using vantro_test::progressShown;
using vantro_test::typeInto;

using vantro_test::waitUntil;

namespace {

// Reads the category's local row with an awaited raw query, so deletion and saved pictures can be
// checked in the database itself; an absent row gives an empty map, which the deletion tests
// compare against their expected outcome.
QVariantMap localCategory(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM categories WHERE categoryID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

} // namespace

// Every helper builds its screen from the one fixture f, whose providers, recorder and service
// double the test bodies inspect afterwards.
class TestCategoryScreens : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f;

    // Builds the list at the given width and 800 high, shows it and returns only after it stops
    // loading, so the grid, the cards and the empty text can be checked at once.
    std::unique_ptr<CategoryScreen> openList(int width = 1280)
    {
        auto screen = std::make_unique<CategoryScreen>(*f.providers, f.recorder());
        screen->resize(width, 800);
        screen->show();
        // QVERIFY returns from the function it sits in, which must return void, so it is wrapped
        // in an immediately called lambda; a timeout marks the test failed while the screen is
        // still returned.
        [&] { QVERIFY(waitUntil([&] { return !screen->isLoading(); })); }();
        return screen;
    }

    // The card of a listed category, once the grid has laid it out; null
    // when the category is not listed.
    static CategoryItem *card(CategoryScreen &screen, const QString &id)
    {
        CategoryItem *found = nullptr;
        waitUntil(
            [&] {
                const QModelIndex index = screen.model()->indexOf(id);
                // A category the model does not list ends the wait at once with a null card,
                // instead of waiting the full 5000 ms.
                if (!index.isValid())
                    return true;
                // cardFor gives null until the grid has laid the card out, so the wait retries; if
                // 5000 ms pass first, null is returned.
                found = qobject_cast<CategoryItem *>(screen.grid()->cardFor(index));
                return found != nullptr;
            },
            5000);
        return found;
    }

    // The data map carries the keys the form reads here: "page" picks the route back,
    // "category_id" and "category" pick an edited record, and "product" is handed on to the
    // product form. The form is not waited for, unlike the list.
    std::unique_ptr<CategoryEditScreen> openForm(const QVariantMap &data)
    {
        auto form = std::make_unique<CategoryEditScreen>(*f.providers, f.recorder(), data);
        form->resize(1000, 800);
        form->show();
        return form;
    }

private slots:
    void init() { f.start(this); }
    void cleanup() { f.stop(); }

    // --- the category list ---

    void columnsAndBackArrowFollowTheWidth_data()
    {
        // Each width is paired with the one next to it at the boundary, for example 450 gives 2
        // columns and 451 gives 3, and 800 still shows the back arrow while 801 hides it.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        for (const auto &[w, c, b] : {std::tuple{450, 2, true},
                                      {451, 3, true},
                                      {800, 3, true},
                                      {801, 4, false},
                                      {1500, 4, false},
                                      {1501, 5, false}})
            QTest::addRow("%d", w) << w << c << b;
    }
    void columnsAndBackArrowFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        // The column rule itself is checked before any screen is built, so a failure tells the
        // rule apart from the grid's use of it.
        QCOMPARE(grid_columns::catalogue().at(width), columns);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        auto screen = openList(width);
        QCOMPARE(screen->grid()->columnCount(), columns);
        QCOMPARE(screen->findChild<QToolButton *>("backButton")->isVisible(), back);
        if (back) {
            // Only narrow widths show the back arrow; its click switches to the root route.
            QTest::mouseClick(screen->findChild<QToolButton *>("backButton"), Qt::LeftButton);
            QCOMPARE(f.switched.route, QString("/"));
        }
    }

    // With nothing seeded, the list must still ask the service exactly once and then show its
    // empty text.
    void storeWithoutCategoriesShowsTheEmptyText()
    {
        auto screen = openList();
        QCOMPARE(screen->emptyText(), QString("Empty category list"));
        QCOMPARE(f.service->requestsTo("select_store_categories").size(), 1);
    }

    void cardsShowTheirRecordsAndPictures()
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedCategory(f.service, "c2", "Food");
        // c2 points at a picture on the fixture's host, and the "url" flag marks the stored value
        // as an address, so its card must fetch the picture.
        f.service->records["categories"]["c2"].insert("image", PictureHost::address("red.png"));
        f.service->records["categories"]["c2"].insert("url", true);
        auto screen = openList();
        QVERIFY(card(*screen, "c1") && card(*screen, "c2"));
        QCOMPARE(card(*screen, "c1")->nameText(), QString("Drinks"));
        // Without a picture the card shows the placeholder, not a blank box.
        QVERIFY(card(*screen, "c1")->picture()->showsPlaceholder());
        QVERIFY(card(*screen, "c1")->picture()->hasPicture());
        // The hosted picture arrives asynchronously, so c2 is waited for, while c1 is checked at
        // once.
        QVERIFY(waitUntil([&] { return card(*screen, "c2")->picture()->hasPicture(); }));
        // The card, the holder's list and the edit route hold one object.
        QCOMPARE(card(*screen, "c2")->category(),
                 f.providers->categoryProvider().getCategory("c2"));
        // The edit route's data must carry the id, the page to return to and the same category
        // object the card holds.
        QTest::mouseClick(card(*screen, "c2")->findChild<QToolButton *>("categoryEditButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/category_edit_screen"));
        QCOMPARE(f.switched.data.value("category_id").toString(), QString("c2"));
        QCOMPARE(f.switched.data.value("page").toString(), QString("category"));
        QCOMPARE(f.switched.data.value("category").value<CategoryPtr>(),
                 card(*screen, "c2")->category());
    }

    // Each card stands on the lists' one card ground, its picture band light
    // grey, in both themes.
    void cardsStandOnTheCardGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Runs once per theme mode, set before the list opens.
    void cardsStandOnTheCardGround()
    {
        QFETCH(bool, dark);
        f.providers->themeProvider().setMode(dark);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        auto screen = openList();
        CategoryItem *item = card(*screen, "c1");
        QVERIFY(item);
        const ThemeData &theme = f.providers->themeProvider().getTheme();
        const QImage shot = item->grab().toImage();
        // The picture band starts one pixel below the icon row; for example, the band's middle is
        // sampled at bandTop plus half of kPictureHeight, and both card samples sit 6 px outside
        // the band.
        const int bandTop = CategoryItem::kIconRowHeight + 1;
        QCOMPARE(shot.pixelColor(6, bandTop - 6).rgb(),
                 theme_style::color(theme, theme_style::Role::Card).rgb());
        QCOMPARE(shot.pixelColor(6, item->height() - 6).rgb(),
                 theme_style::color(theme, theme_style::Role::Card).rgb());
        QCOMPARE(shot.pixelColor(6, bandTop + CategoryItem::kPictureHeight / 2).rgb(),
                 theme_style::color(theme, theme_style::Role::PictureArea).rgb());
    }

    void actionsAskThePermission_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("employee without it") << false;
        QTest::newRow("owner") << true;
    }
    // All three buttons are clicked in one run: an owner gets two route switches and the delete
    // dialog, while an employee gets three refusal messages in click order and nothing else.
    void actionsAskThePermission()
    {
        QFETCH(bool, owner);
        f.signIn(owner);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QPushButton *>("addCategoryButton"), Qt::LeftButton);
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryEditButton"),
                          Qt::LeftButton);
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        if (owner) {
            QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
            QCOMPARE(openConfirmDialog()->title(), QString("Delete Drinks Category?"));
            // The recorder only counts switches, so the list stays open and its card can still be
            // clicked after add and edit.
            QCOMPARE(f.switched.count, 2); // add, then edit
            QVERIFY(messages().isEmpty());
        } else {
            QVERIFY(waitUntil([] { return messages().size() == 3; }));
            QCOMPARE(messages(), QStringList({"You do not have permission to add category",
                                              "You do not have permission to edit category",
                                              "You do not have permission to delete category"}));
            QCOMPARE(f.switched.count, 0);
            QVERIFY(!openConfirmDialog());
        }
    }

    // NO leaves everything; YES on a category in use shows the refusal once the
    // progress dialog closed; otherwise card and row go; a failure closes the dialog.
    void deleteFromTheList_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("message");
        QTest::newRow("NO") << "NO"
                            << "" << false << "";
        QTest::newRow("YES, in use")
            << "YES"
            << "in use" << false << "Product has been added to this category";
        QTest::newRow("YES") << "YES"
                             << "" << true << "";
        QTest::newRow("YES, failing") << "YES"
                                      << "failing" << false << "An error occurred";
    }
    // Each row's expected outcome is checked in four places: the card, the local row, the provider
    // and the delete request sent.
    void deleteFromTheList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, situation);
        QFETCH(bool, gone);
        QFETCH(QString, message);
        // Immediate mode keeps the progress dialog's pauses from holding the flow.
        delay::ScopedMode pauses(delay::Mode::Immediate);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedCategory(f.service, "c2", "Food");
        // A product in c1 makes the category count as in use.
        if (situation == "in use")
            vantro_test::seedProduct(f.service,
                                     vantro_test::productRow("P1", "c1", "Cola", 1, "1"));
        auto screen = openList();
        // The table is dropped only after the list has loaded, so the failure arises during the
        // deletion itself.
        if (situation == "failing")
            await(DBHelper::rawQuery("DROP TABLE products"));

        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
        ConfirmDeleteDialog *dialog = openConfirmDialog();
        QTest::mouseClick(answer == "YES" ? dialog->yesButton() : dialog->noButton(),
                          Qt::LeftButton);
        // Wait for the outcome itself: the row gone, or the message.
        if (gone)
            QVERIFY(waitUntil([&] { return screen->model()->rowOf("c1") < 0; }));
        if (!message.isEmpty())
            QVERIFY(waitUntil([&] { return messages().contains(message); }));
        // No request may still be running before the dialogs are checked, or a dialog closing late
        // could pass unnoticed.
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QVERIFY(!openConfirmDialog());
        QVERIFY(!progressShown());
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});

        QCOMPARE(!card(*screen, "c1"), gone);
        QCOMPARE(localCategory("c1").isEmpty(), gone);
        QCOMPARE(!f.providers->categoryProvider().getCategory("c1"), gone);
        QCOMPARE(f.service->requestsTo("delete_category").size(), gone ? 1 : 0);
        // The other category stays listed in every case.
        QVERIFY(card(*screen, "c2"));
    }

    // Removing the only card must bring the empty text back without reopening the list.
    void deletingTheLastCategoryLeavesTheEmptyText()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        auto screen = openList();
        QTest::mouseClick(card(*screen, "c1")->findChild<QToolButton *>("categoryDeleteButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([] { return openConfirmDialog() != nullptr; }));
        QTest::mouseClick(openConfirmDialog()->yesButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return screen->emptyText() == "Empty category list"; }));
    }

    // --- the category form ---

    void addFormSavesAndReturns_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("from the list") << "category";
        QTest::newRow("from the product form") << "product";
    }
    void addFormSavesAndReturns()
    {
        QFETCH(QString, page);
        // Manual mode holds the save's pause as a pending step until firePending, so the
        // in-progress caption and the disabled button can be checked.
        delay::ScopedMode pauses(delay::Mode::Manual);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        await(f.providers->categoryProvider().fetchCategories(kProductStore));
        const auto product = std::make_shared<ProductSchema>();
        QVariantMap data{{"page", page}};
        if (page == "product")
            data.insert("product", QVariant::fromValue(product));
        auto form = openForm(data);
        QCOMPARE(form->title(), QString("Add Category"));
        QVERIFY(!form->imagePicker()->hasPicture());
        QCOMPARE(form->nameField()->text(), QString());

        // An empty name: its message, nothing saved.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->nameField()->errorText(), QString("Enter category name"));
        // An empty name only shows its error and schedules no save.
        QCOMPARE(delay::pendingCount(), 0);

        typeInto(form->nameField()->edit(), "Snacks");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->saveButton()->text(), QString("Adding category..."));
        QVERIFY(!form->saveButton()->isEnabled());
        // Neither a clicked nor a programmatic click on the disabled button adds a second save:
        // the pending count stays one.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton); // disabled: ignored
        form->saveButton()->click();
        QCOMPARE(delay::pendingCount(), 1);
        delay::firePending();
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.service->requestsTo("add_category").size(), 1);
        // c1 was fetched at the start; after the save the provider's list is checked to be empty.
        QVERIFY(f.providers->categoryProvider().categories().isEmpty());
        if (page == "category") {
            QCOMPARE(f.switched.route, QString("/category"));
            QVERIFY(f.switched.data.isEmpty());
        } else {
            QCOMPARE(f.switched.route, QString("/product_edit_screen"));
            QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), product);
        }
    }

    void failedSaveEnablesTheButtonAgain()
    {
        delay::ScopedMode pauses(delay::Mode::Immediate);
        // The trigger aborts every update of the categories table, so the edit's local save fails.
        await(DBHelper::rawQuery("CREATE TRIGGER refuse BEFORE UPDATE ON categories "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        await(f.providers->categoryProvider().fetchCategories(kProductStore));
        auto form = openForm({{"category_id", "c1"}, {"page", "category"}});
        QCOMPARE(form->title(), QString("Edit Category"));
        QCOMPARE(form->nameField()->text(), QString("Drinks"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] { return messages().contains("An error occurred"); }));
        // A failed save must restore the button's caption and state and switch no route.
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->saveButton()->text(), QString("Update Category"));
        QCOMPARE(f.switched.count, 0);
    }

    void pickAndCancel()
    {
        // The installed chooser answers each request from its list in order: here the picked file,
        // then a cancel.
        auto &chooser = vantro_test::PreparedImageChooser::install();
        const QString picked = vantro_test::writePicture("picked.png", Qt::green);
        chooser.answers = {picked, std::nullopt};
        auto form = openForm({{"page", "category"}});
        QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("pickFromFileButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->imagePicker()->hasPicture(); }));
        const QByteArray bytes = form->imageBytes().value_or(QByteArray());
        QCOMPARE(QImage::fromData(bytes).pixelColor(1, 1), QColor(Qt::green));
        // "Take picture" opens the same chooser; a cancel keeps the picture.
        QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("takePictureButton"),
                          Qt::LeftButton);
        // Both buttons go to one chooser, so the second request is recorded with the camera as its
        // source.
        QVERIFY(waitUntil([&] { return chooser.asked.size() == 2; }));
        QVERIFY(form->imagePicker()->hasPicture());
        QCOMPARE(form->imageBytes(), std::optional<QByteArray>(bytes));
        QCOMPARE(chooser.asked.last(), ImageChooser::Source::Camera);
    }

    // The chosen file deleted or changed before the save: the row and the
    // upload hold the bytes read at the pick.
    void savedPictureIsTheOneReadAtThePick_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("file deleted") << true;
        QTest::newRow("file changed") << false;
    }
    // The bytes are read at the pick; the file is removed, or rewritten red, before the save, and
    // both the upload part and the local row must still hold the picked bytes, the row as their
    // base64.
    void savedPictureIsTheOneReadAtThePick()
    {
        QFETCH(bool, deleted);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        auto &chooser = vantro_test::PreparedImageChooser::install();
        const QString path = vantro_test::writePicture("shelf.png", Qt::green);
        chooser.answers = {path};
        auto form = openForm({{"page", "category"}});
        QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("pickFromFileButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->imagePicker()->hasPicture(); }));
        const QByteArray picked = *form->imageBytes();
        QFile::remove(path);
        if (!deleted)
            vantro_test::writePicture("shelf.png", Qt::red);

        typeInto(form->nameField()->edit(), "Snacks");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QVERIFY(messages().isEmpty());
        const auto sent = f.service->requestsTo("add_category");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().part("imageFile"));
        QCOMPARE(sent.first().part("imageFile")->data, picked);
        const QString id = sent.first().form.value("categoryID").toString();
        QCOMPARE(localCategory(id).value("image").toString(),
                 QString::fromLatin1(picked.toBase64()));
    }

    void storedPictureShowsAndSaves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("base64 at once") << "base64";
        QTest::newRow("address arriving late") << "late";
        QTest::newRow("pick before the address arrives") << "pick first";
        QTest::newRow("save before the address arrives") << "save first";
    }
    // The four kinds: a base64 picture shown at once; an address whose download arrives late; a
    // pick made while the download is held; and a save made while it is still held.
    void storedPictureShowsAndSaves()
    {
        QFETCH(QString, kind);
        delay::ScopedMode pauses(delay::Mode::Immediate);
        const QString base64 = QString::fromLatin1(pngBytes(Qt::blue).toBase64());
        const QString address = PictureHost::address("red.png");
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        const QString stored = kind == "base64" ? base64 : address;
        // The picture is stored both locally and on the service double, so the fetch and the form
        // see the same value.
        await(DBHelper::update("categories", {{"image", stored}}, "categoryID = ?", {"c1"}));
        f.service->records["categories"]["c1"].insert("image", stored);
        f.service->records["categories"]["c1"].insert("url", kind != "base64");
        await(f.providers->categoryProvider().fetchCategories(kProductStore));
        // Holding the host keeps each address download waiting until release.
        if (kind != "base64")
            f.host->hold();
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {vantro_test::writePicture("mine.png", Qt::green)};

        auto form = openForm({{"category_id", "c1"}, {"page", "category"}});
        const auto shownColour = [&] {
            return QImage::fromData(form->imageBytes().value_or(QByteArray())).pixelColor(1, 1);
        };
        if (kind == "base64") {
            QCOMPARE(shownColour(), QColor(Qt::blue));
        } else {
            // One held download shows the form is fetching the address, and nothing is shown
            // meanwhile.
            QVERIFY(waitUntil([&] { return f.host->waiting() == 1; }));
            QVERIFY(!form->imagePicker()->hasPicture());
        }
        if (kind == "pick first") {
            QTest::mouseClick(form->imagePicker()->findChild<QToolButton *>("pickFromFileButton"),
                              Qt::LeftButton);
            QVERIFY(waitUntil([&] { return form->imagePicker()->hasPicture(); }));
        }
        if (kind == "late" || kind == "pick first") {
            QSignalSpy arrived(form.get(), &CategoryEditScreen::pictureArrived);
            f.host->release();
            QVERIFY(arrived.wait(10000));
            // A late download shows when nothing was picked, as the red picture; a picture picked
            // first stays, so green is still shown.
            QCOMPARE(shownColour(), kind == "late" ? QColor(Qt::red) : QColor(Qt::green));
        }

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/category"));
        const auto sent = f.service->requestsTo("update_category");
        QCOMPARE(sent.size(), 1);
        const QString row = localCategory("c1").value("image").toString();
        // Saved while the download is held, the row keeps the address and the request has no
        // picture part.
        if (kind == "save first") {
            // No bytes to send: the stored address stays, and no picture part goes.
            QCOMPARE(row, address);
            QVERIFY(!sent.first().part("imageFile"));
        } else if (kind == "pick first") {
            QVERIFY(sent.first().part("imageFile"));
            QCOMPARE(QImage::fromData(QByteArray::fromBase64(row.toLatin1())).pixelColor(1, 1),
                     QColor(Qt::green));
        } else {
            // For the other two kinds the row holds picture data, not an address.
            QVERIFY(!row.isEmpty());
            QVERIFY(!record_picture::isAddress(row));
        }
        // Releases any download still held, as in the save-first kind, before the fixture stops.
        f.host->release();
    }

    // The category is never fetched into the provider, so the form must take its name from the
    // record passed under "category".
    void formOfACategoryNoLongerListedUsesTheCardsRecord()
    {
        auto record = std::make_shared<CategorySchema>();
        record->categoryID = "c9";
        record->category = "Gone";
        auto form = openForm({{"category_id", "c9"},
                              {"category", QVariant::fromValue(record)},
                              {"page", "category"}});
        QCOMPARE(form->title(), QString("Edit Category"));
        QCOMPARE(form->nameField()->text(), QString("Gone"));
        QTest::mouseClick(form->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/category"));
    }
};

VANTRO_TEST_MAIN(TestCategoryScreens)
#include "test_category_screens.moc"
