/*
 * Qt Test suite that drives the product add and edit screen with simulated clicks, keys and
 * accessibility actions, against a service double and the local database. Before each test
 * function, init starts the fixture and seeds two categories that share the name "Drinks" and one
 * unit "Box"; cleanup stops the fixture afterwards. Helpers open the form and wait for its
 * pictures, fill the required fields, pick a picture through a prepared chooser and press save.
 * Results are read from state the fixture shares: the shown messages, the recorded navigation
 * (route, data, count), the service's request log, the local product table and the sync queue.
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
#include "helper/db_helper.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/components/form_field.h"
#include "views/products/item/category_list.h"
#include "views/products/screen/product_detail_screen.h"
#include "views/products/screen/product_edit_screen.h"
#include "widget/form_drop_down.h"
#include "widget/image_slot.h"

#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::messages;
using vantro_test::PictureHost;
using vantro_test::pngBytes;
using vantro_test::PreparedImageChooser;
using vantro_test::typeInto;
using vantro_test::waitUntil;

// Holds one ScreenFixture that every test uses. init and cleanup restart it around each test
// function, so no service state, navigation or messages carry over from one test to the next.
class TestProductForm : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f;

    // Forwards to the seeding helper with this fixture's service, so the unit exists before any
    // form asks for the unit list.
    void seedUnit(const QString &id, const QString &name)
    {
        vantro_test::seedUnit(f.service, id, name);
    }

    // Builds the screen with the fixture's providers, the navigation recorder and the route data
    // given, shows it, and blocks until the screen reports its pictures loaded.
    std::unique_ptr<ProductEditScreen> openForm(const QVariantMap &data)
    {
        auto form = std::make_unique<ProductEditScreen>(*f.providers, f.recorder(), data);
        // 1000 by 800 leaves room for the whole form; messageLeavesTheFocusedButtonInView shrinks
        // it afterwards to push the save button to the foot.
        form->resize(1000, 800);
        form->show();
        // QVERIFY returns void on failure, which does not compile in a function returning a
        // pointer. The immediately called lambda gives it a void function to leave. On a timeout
        // the test is marked failed, but the form is still returned.
        [&] { QVERIFY(waitUntil([&] { return form->imagesLoaded(); })); }();
        return form;
    }

    void save(ProductEditScreen &form)
    {
        // Pressing the button by its object name runs the same validation and save path a user's
        // click does.
        QTest::mouseClick(form.findChild<QPushButton *>("saveProductButton"), Qt::LeftButton);
    }

    // Chooses the first item of a drop-down as a person would.
    static void choose(FormDropDown *dropDown, const QString &text)
    {
        // findText gives the first matching index. With the two seeded "Drinks" entries this picks
        // c1. It gives -1 when nothing matches, and QVERIFY then returns before anything is
        // emitted.
        const int index = dropDown->findText(text);
        QVERIFY(index >= 0);
        // Emitting activated directly runs whatever the form has connected to a user's choice;
        // only changing the current index would not emulate the user.
        emit dropDown->activated(index);
    }

    // Fills every field the save checks except the picture. The unit and category lists load
    // asynchronously, so each choice waits until its drop-down has entries.
    void fillAll(ProductEditScreen &form)
    {
        QVERIFY(waitUntil([&] { return form.unitDropDown()->count() > 0; }));
        choose(form.unitDropDown(), "Box");
        QVERIFY(waitUntil([&] { return form.categoryList()->dropDown()->count() > 0; }));
        choose(form.categoryList()->dropDown(), "Drinks");
        // The expiry date is written straight into the product record, bypassing the date dialog
        // that checksInOrder tests on its own.
        form.product()->expiryDate = QString("2030-01-01");
        typeInto(form.findChild<FormField *>("productNameField")->edit(), "Cola");
        typeInto(form.findChild<FormField *>("alertQuantityField")->edit(), "5");
    }

    // Picks a picture file for the first slot through the image chooser.
    static void pickFirstPicture(ProductEditScreen &form)
    {
        // answers lists the paths the installed chooser hands back when a slot asks for a file.
        auto &chooser = PreparedImageChooser::install();
        chooser.answers = {vantro_test::writePicture("mine.png", Qt::red)};
        QTest::mouseClick(form.slot(0)->findChild<QToolButton *>("pickFromFileButton"),
                          Qt::LeftButton);
        // Reading the picked file is asynchronous; slotBytes(0) turns non-empty only once the slot
        // holds its bytes.
        QVERIFY(waitUntil([&] { return form.slotBytes(0).has_value(); }));
    }

private slots:
    void init()
    {
        // The duplicate category name is deliberate: checksInOrder relies on it to show that
        // choosing by name picks the first row.
        f.start(this);
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedCategory(f.service, "c2", "Drinks");
        seedUnit("u1", "Box");
    }
    void cleanup() { f.stop(); }

    // A message about the form leaves the control the keys are on in view:
    // with that control at the foot of the page it shows at the top. Refused
    // for want of a picture, the keys go from "Add Product" to the picture's
    // "Pick from file".
    void messageLeavesTheFocusedButtonInView()
    {
        auto form = openForm({{"page", "product"}, {"product", QVariant()}});
        // At 500 pixels high, the save button sits at the bottom edge, where a message bar would
        // cover it.
        form->resize(1000, 500);
        fillAll(*form);
        form->activateWindow();
        // Key events reach the focused widget only in the active window, so focus is checked after
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *save = form->findChild<QPushButton *>("saveProductButton");
        save->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return save->hasFocus(); }));
        // Space presses a focused push button, so the save comes from the keyboard and the refusal
        // has to move focus.
        QTest::keyClick(save, Qt::Key_Space);
        QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
        QCOMPARE(messages().last(), QString("Select an image"));
        auto *bar = form->findChild<QWidget *>("snackBar");
        QVERIFY(bar && bar->isVisible());
        QWidget *keys = form->focusWidget();
        // The refusal moved keyboard focus into the first picture slot, onto its file button.
        QVERIFY(keys && form->slot(0)->isAncestorOf(keys));
        QCOMPARE(keys->objectName(), QString("pickFromFileButton"));
        // The button's rectangle is built in the form's coordinates so it can be tested against
        // the form's rect and the bar's geometry.
        const QRect button(keys->mapTo(form.get(), QPoint(0, 0)), keys->size());
        QVERIFY(form->rect().contains(button));
        QVERIFY2(!bar->geometry().intersects(button),
                 qPrintable(QStringLiteral("the message at y %1, the button at y %2")
                                .arg(bar->y())
                                .arg(button.y())));
    }

    // Each save is refused with one message naming the first missing item, in a fixed order: unit,
    // category, expiry date, image. Only after those do the text fields show their own errors.
    void checksInOrder()
    {
        auto form = openForm({{"page", "product"}, {"product", QVariant()}});
        QCOMPARE(form->title(), QString("Add Product"));
        save(*form);
        QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
        // The first refusal is awaited; the later ones are read right after the click, so each
        // refusal message is already present when save returns.
        QCOMPARE(messages().last(), QString("Pick a unit"));
        QVERIFY(waitUntil([&] { return form->unitDropDown()->count() > 0; }));
        choose(form->unitDropDown(), "Box");
        save(*form);
        QCOMPARE(messages().last(), QString("Pick a category"));
        QVERIFY(waitUntil([&] { return form->categoryList()->dropDown()->count() == 2; }));
        // Two categories share the name: the first one wins.
        choose(form->categoryList()->dropDown(), "Drinks");
        // findText stopped at the first "Drinks", so the record takes c1's ID, not c2's, while the
        // face shows the shared name.
        QCOMPARE(form->product()->categoryID.value(), QString("c1"));
        QCOMPARE(form->categoryList()->faceText(), QString("Drinks"));
        save(*form);
        QCOMPARE(messages().last(), QString("Select expiry date"));

        // The date dialog: the range, today, and "yyyy-MM-dd".
        QTest::mouseClick(form->findChild<QPushButton *>("expiryDateButton"), Qt::LeftButton);
        auto *dialog = form->findChild<QDialog *>("expiryDateDialog");
        QVERIFY(dialog && dialog->isVisible());
        auto *calendar = dialog->findChild<QCalendarWidget *>();
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        // The calendar allows 2001-01-01 through 2121-01-01 and opens on today's date.
        QCOMPARE(calendar->minimumDate(), QDate(2001, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2121, 1, 1));
        calendar->setSelectedDate(QDate(2024, 3, 9));
        dialog->accept();
        // The chosen date is stored zero-padded as yyyy-MM-dd: 9 March 2024 becomes "2024-03-09",
        // both on the record and on the button text.
        QCOMPARE(form->product()->expiryDate.value(), QString("2024-03-09"));
        QCOMPARE(form->expiryText(), QString("2024-03-09"));

        save(*form);
        QCOMPARE(messages().last(), QString("Select an image"));
        const int before = int(messages().size());
        // Putting base64 picture bytes straight on the record passes the image check without going
        // through a slot.
        form->product()->image = QString::fromLatin1(pngBytes(Qt::red).toBase64());
        // "ten" is not a number, so the alert field fails its check; the name field was never
        // typed into, so it fails too.
        typeInto(form->findChild<FormField *>("alertQuantityField")->edit(), "ten");
        save(*form);
        QCOMPARE(form->findChild<FormField *>("productNameField")->errorText(),
                 QString("Enter product name"));
        QCOMPARE(form->findChild<FormField *>("alertQuantityField")->errorText(),
                 QString("Enter minimum stock quantity for alert"));
        // The field errors show inside the fields: no new message is added and no navigation
        // happens.
        QCOMPARE(int(messages().size()), before);
        QCOMPARE(f.switched.count, 0);
    }

    void addOnlineOfflineAndRefused_data()
    {
        // Mode 0 lets the service answer; mode 1 makes it refuse, which sends the save down the
        // offline path.
        QTest::addColumn<int>("mode");
        QTest::newRow("online") << 0;
        QTest::newRow("offline") << 1;
    }
    void addOnlineOfflineAndRefused()
    {
        QFETCH(int, mode);
        if (mode == 1)
            f.service->setMode(ServiceDouble::Mode::Refuse);
        auto form = openForm({{"page", "product"}, {"product", QVariant()}});
        fillAll(*form);
        auto &chooser = PreparedImageChooser::install();
        const QString picked = vantro_test::writePicture("mine.png", Qt::red);
        chooser.answers = {picked};
        QTest::mouseClick(form->slot(0)->findChild<QToolButton *>("pickFromFileButton"),
                          Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->slotBytes(0).has_value(); }));
        // Filling slot 0 reveals slot 1 only; slot 2 stays hidden until slot 1 holds a picture.
        QVERIFY(form->slot(1)->isVisible());
        QVERIFY(!form->slot(2)->isVisible());
        save(*form);
        // The second press lands while the first save runs. A single navigation, and online a
        // single add request, show it was dropped.
        save(*form); // a second press while saving is ignored
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));
        QCOMPARE(f.switched.route, QString("/product"));
        QVERIFY(messages().contains("Product added successfully"));
        const QString id = form->product()->productID.value_or(QString());
        QVERIFY(!vantro_test::localProduct(id).isEmpty());
        // Online, exactly one add request reaches the service. Offline, the insert is queued for
        // sync under the key "products/<id>/insert".
        if (mode == 0)
            QCOMPARE(f.service->requestsTo("product/add").size(), 1);
        else
            QVERIFY(vantro_test::syncQueue().contains("products/" + id + "/insert"));
        // The files written for the save are gone; the user's own file stays.
        QVERIFY(form->writtenFiles().isEmpty());
        // The picked file is the user's and must survive. Only the files the form wrote for the
        // save are removed, and the record keeps no file afterwards.
        QVERIFY(QFileInfo::exists(picked));
        QVERIFY(!form->product()->imageFile);
    }

    void editSendsTheFirstPictureAgain_data()
    {
        QTest::addColumn<bool>("downloads");
        QTest::newRow("downloaded") << true;
        QTest::newRow("download fails") << false;
    }
    // Editing a product whose pictures are addresses: the first address is downloaded and sent
    // again as bytes, while the second address is left as it is.
    void editSendsTheFirstPictureAgain()
    {
        QFETCH(bool, downloads);
        vantro_test::seedProduct(f.service, vantro_test::productRow("p1", "c1", "Cola", "4", "2"));
        ProductProvider &holder = f.providers->productProvider();
        const ProductPtr listed =
            await(holder.fetchProductsByCategory(kProductStore, "c1")).first();
        // The picture host serves red.png; missing.png is not there, so in that row the first
        // download fails.
        const QString one = PictureHost::address(downloads ? "red.png" : "missing.png");
        const QString two = PictureHost::address("green.png");
        listed->image = one;
        listed->imageTwo = two;
        listed->unit = QString("Box");
        // url marks the picture fields as addresses rather than encoded bytes.
        listed->url = true;
        auto form = openForm({{"product", QVariant::fromValue(listed)}, {"page", "product"}});
        QCOMPARE(form->title(), QString("Edit Product"));
        QCOMPARE(form->product(), listed);
        // The first slot holds bytes, and the second slot appears, only when the download
        // succeeded.
        QCOMPARE(form->slotBytes(0).has_value(), downloads);
        QCOMPARE(form->slot(1)->isVisible(), downloads);
        // The category is named once the categories arrive.
        QVERIFY(waitUntil([&] { return form->categoryList()->faceText() == "Drinks"; }));
        typeInto(form->findChild<FormField *>("alertQuantityField")->edit(), "2");
        save(*form);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));
        QCOMPARE(f.switched.route, QString("/product"));
        QVERIFY(messages().contains("Product update successful"));
        // An edit goes to update_product, exactly once.
        const auto sent = f.service->requestsTo("update_product");
        QCOMPARE(sent.size(), 1);
        const QString image = vantro_test::localProduct("p1").value("image").toString();
        // After a successful download the stored image is the base64 of the red picture's bytes.
        // After a failed one the test only requires that something was stored.
        if (downloads) {
            QCOMPARE(QByteArray::fromBase64(image.toLatin1()), pngBytes(Qt::red));
        } else {
            QVERIFY(!image.isEmpty());
        }
        QCOMPARE(listed->imageTwo.value(), two);
    }

    void thirdSlotIsUrlSafeAndSlotsOpenOneByOne()
    {
        // Empty route data opens the form with no page and no record.
        auto form = openForm({});
        QVERIFY(!form->slot(1)->isVisible());
        auto &chooser = PreparedImageChooser::install();
        // Bytes whose base64 holds '+' or '/' in the standard alphabet.
        QByteArray bytes = pngBytes(Qt::blue);
        const QString path = vantro_test::writePicture("blue.png", Qt::blue);
        chooser.answers = {path, path, path};
        // Slots open one at a time: each slot is visible and the next is hidden until this one
        // holds a picture. At slot 2 the check covers slot 3.
        for (int slot = 0; slot < 3; ++slot) {
            QVERIFY(form->slot(slot)->isVisible());
            QVERIFY(!form->slot(slot + 1)->isVisible());
            auto *button = form->slot(slot)->findChild<QToolButton *>("pickFromFileButton");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(waitUntil([&] { return form->slotBytes(slot).has_value(); }));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected bytes are the file's own contents, which replace the freshly rendered
        // picture as the basis for the encoding checks.
        bytes = file.readAll();
        // The third slot is stored in the URL-safe base64 alphabet and the second in the standard
        // one. Blue's bytes contain '+' or '/', so the two strings must differ.
        QCOMPARE(form->product()->imageThree.value(),
                 QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)));
        QCOMPARE(form->product()->imageTwo.value(), QString::fromLatin1(bytes.toBase64()));
        QVERIFY(form->slot(3)->isVisible());
    }

    // The user is signed in with false, and the category add is refused for lack of permission.
    // The unit add button still navigates, and it carries the live record along.
    void pickersKeepTheRecordAndAskThePermission()
    {
        f.signIn(false);
        auto form = openForm({});
        typeInto(form->findChild<FormField *>("productNameField")->edit(), "Kept");
        // The add button is clicked only once it is visible and laid out with a width, so the
        // click lands on a real button.
        QVERIFY(waitUntil([&] {
            QPushButton *add = form->categoryList()->addButton();
            return add->isVisible() && add->width() > 0;
        }));
        form->categoryList()->addButton()->click();
        waitUntil([] { return messages().contains("You do not have permission to add category"); });
        // Comparing the whole list proves exactly one message was shown and nothing else.
        QCOMPARE(messages(), QStringList{"You do not have permission to add category"});
        QCOMPARE(f.switched.count, 0);
        QTest::mouseClick(form->findChild<QPushButton *>("unitAddButton"), Qt::LeftButton);
        QCOMPARE(f.switched.route, QString("/unit_edit_screen"));
        const ProductPtr record = f.switched.data.value("product").value<ProductPtr>();
        // The same record object travels in the navigation data, so text typed before leaving is
        // kept on it.
        QCOMPARE(record, form->product());
        QCOMPARE(record->productName.value(), QString("Kept"));
        // Coming back, the same record fills the form again.
        auto back = openForm({{"product", QVariant::fromValue(record)}});
        QCOMPARE(back->findChild<FormField *>("productNameField")->text(), QString("Kept"));
    }

    void failedSaveKeepsTheForm()
    {
        // The local table refuses every new product until the trigger goes.
        await(DBHelper::rawQuery("CREATE TRIGGER refuse_products BEFORE INSERT ON products "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        auto form = openForm({{"page", "product"}, {"product", QVariant()}});
        fillAll(*form);
        pickFirstPicture(*form);
        save(*form);
        QVERIFY(waitUntil([] { return messages().contains("An error occurred"); }, 10000));
        // The busy state must clear after the failure; otherwise the save button could not be
        // pressed again.
        QVERIFY(waitUntil([&] { return !form->isBusy(); }));
        QCOMPARE(f.switched.count, 0);
        // A failed local write queues nothing for sync and does not navigate away.
        QVERIFY(vantro_test::syncQueue().isEmpty());
        // Everything typed and picked is still there: a second press saves it.
        QCOMPARE(form->findChild<FormField *>("productNameField")->text(), QString("Cola"));
        QVERIFY(form->slotBytes(0).has_value());
        QVERIFY(form->findChild<QPushButton *>("saveProductButton")->isEnabled());
        // Once the trigger is dropped, the same form saves the same input without anything being
        // re-entered.
        await(DBHelper::rawQuery("DROP TRIGGER refuse_products"));
        save(*form);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));
        QCOMPARE(f.switched.route, QString("/product"));
        QCOMPARE(vantro_test::localProduct(form->product()->productID.value())
                     .value("productName")
                     .toString(),
                 QString("Cola"));
    }

    void returnFromTheCategoryFormKeepsInputAndOffersTheNewCategory()
    {
        auto form = openForm({{"page", "product"}, {"product", QVariant()}});
        fillAll(*form);
        // Adding a category leaves the product form and hands the record to the category screen in
        // the route data.
        form->categoryList()->addButton()->click();
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/category_edit_screen"));
        const ProductPtr record = f.switched.data.value("product").value<ProductPtr>();
        QCOMPARE(record, form->product());
        // The form is destroyed, as leaving the screen would do, so only the record carries the
        // input across.
        form.reset();

        // The category screen gets the data the product form sent. After saving, it navigates back
        // to the product form with the same record.
        auto categoryForm =
            std::make_unique<CategoryEditScreen>(*f.providers, f.recorder(), f.switched.data);
        categoryForm->show();
        typeInto(categoryForm->nameField()->edit(), "Snacks");
        QTest::mouseClick(categoryForm->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return f.switched.count == 2; }, 10000));
        QCOMPARE(f.switched.route, QString("/product_edit_screen"));
        QCOMPARE(f.switched.data.value("product").value<ProductPtr>(), record);
        categoryForm.reset();

        // A fresh product form built from the returned record has to show everything typed before
        // leaving.
        auto back = openForm({{"page", "product"}, {"product", f.switched.data.value("product")}});
        QCOMPARE(back->findChild<FormField *>("productNameField")->text(), QString("Cola"));
        QCOMPARE(back->findChild<FormField *>("alertQuantityField")->text(), QString("5"));
        QCOMPARE(back->product()->unit.value_or(QString()), QString("Box"));
        // The list read again holds the new category; the old choice is named.
        const auto categories = [&] { return back->categoryList()->dropDown(); };
        QVERIFY(waitUntil([&] { return categories()->findText("Snacks") >= 0; }, 10000));
        // After the list is reloaded, the earlier choice still shows as "Drinks".
        QCOMPARE(back->categoryList()->faceText(), QString("Drinks"));
        choose(categories(), "Snacks");
        // The new category's ID is found through the provider's list, to check that choosing
        // "Snacks" stores that ID on the record.
        const CategoryPtr snacks = [&] {
            for (const CategoryPtr &c : f.providers->categoryProvider().categories()) {
                if (c->category == QString("Snacks"))
                    return c;
            }
            return CategoryPtr();
        }();
        QVERIFY(snacks);
        QCOMPARE(back->product()->categoryID, snacks->categoryID);
    }

    void purchaseModeSaveGoesBackWithThePurchase_data()
    {
        QTest::addColumn<QVariant>("purchase");
        // One row has a purchase in progress in the route data, the other has none.
        QTest::newRow("with a purchase") << QVariant(QVariantMap{{"purchaseID", "pu1"}});
        QTest::newRow("without") << QVariant();
    }
    void purchaseModeSaveGoesBackWithThePurchase()
    {
        QFETCH(QVariant, purchase);
        QVariantMap data{{"page", "purchase"}};
        if (purchase.isValid())
            data.insert("purchase", purchase);
        auto form = openForm(data);
        fillAll(*form);
        pickFirstPicture(*form);
        save(*form);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 10000));
        // In purchase mode, saving returns to the purchase screen instead of the product list. The
        // only key in the data is the purchase, when one was given.
        QCOMPARE(f.switched.route, QString("/purchase_edit_screen"));
        // A purchase in progress is not lost by adding a product to it.
        QCOMPARE(f.switched.data.value("purchase"), purchase);
        QCOMPARE(f.switched.data.size(), purchase.isValid() ? 1 : 0);
        // No success message is shown in this mode, but the product is still sent with one add
        // request.
        QVERIFY(!messages().contains("Product added successfully"));
        QCOMPARE(f.service->requestsTo("product/add").size(), 1);
    }

    void descriptionPreviewAndHints()
    {
        auto product = std::make_shared<ProductSchema>();
        // The text mixes a markdown-like marker with a raw HTML tag, to show how the preview
        // treats each.
        product->description = QString("**Strong** <i>raw</i>");
        auto form = openForm({{"product", QVariant::fromValue(product)}});
        auto *input = form->findChild<products::ProductDescriptionInput *>();
        QVERIFY(input->isInput());
        QTest::mouseClick(form->findChild<QPushButton *>("descriptionPreviewTab"), Qt::LeftButton);
        QVERIFY(!input->isInput());
        // The tag text survives into the preview's plain text, so the HTML tag is not applied as
        // formatting.
        QVERIFY(input->preview()->toPlainText().contains("<i>raw</i>"));
        // The preview is the text's own box: the field's ground and height.
        const QImage preview = input->preview()->grab().toImage();
        // A pixel 12 from the bottom-right corner has the field colour: the preview is drawn as
        // the field's own box, with the same height limit as the editor.
        QCOMPARE(QColor(preview.pixel(preview.width() - 12, preview.height() - 12)),
                 theme_style::color(theme_style::Role::Field));
        QCOMPARE(input->preview()->maximumHeight(), input->edit()->maximumHeight());
        QTest::mouseClick(form->findChild<QPushButton *>("descriptionInputTab"), Qt::LeftButton);
        // Switching back to input leaves the text unchanged.
        QCOMPARE(input->edit()->toPlainText(), QString("**Strong** <i>raw</i>"));
        // A screen reader's toggle chooses a tab as a click does; the chosen
        // tab stays chosen.
        auto *previewTab = form->findChild<QPushButton *>("descriptionPreviewTab");
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QVERIFY(vantro_test::accessibleAction(previewTab, toggle));
        QVERIFY(!input->isInput());
        // Toggling a tab that is already chosen keeps it chosen, so a repeated toggle never flips
        // back to input.
        QVERIFY(vantro_test::accessibleAction(previewTab, toggle));
        QVERIFY(previewTab->isChecked());
        QVERIFY(!input->isInput());
        // Toggling the input tab returns to the editor and unchecks the preview tab.
        QVERIFY(vantro_test::accessibleAction(form->findChild<QPushButton *>("descriptionInputTab"),
                                              toggle));
        QVERIFY(input->isInput());
        QVERIFY(!previewTab->isChecked());
        QTest::mouseClick(form->findChild<QPushButton *>("markdownHintsButton"), Qt::LeftButton);
        auto *hints = form->findChild<QDialog *>("markdownHintsDialog");
        QVERIFY(hints && hints->isVisible());
        QTest::mouseClick(hints->findChild<QPushButton *>("closeHintsButton"), Qt::LeftButton);
        // Closing the hints dialog leaves the input tab chosen.
        QVERIFY(input->isInput());
    }
};

// The Q_OBJECT class is declared in this source file, so its moc output is included after it for
// the private slots to be found as test functions.
VANTRO_TEST_MAIN(TestProductForm)
#include "test_product_form.moc"
