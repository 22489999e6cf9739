/*
 * Drives the store and staff screens end to end against a service double and the local database.
 * Each test calls start() to seed the store and two employees on both sides, sign in as the owner
 * and wait for the shell. It then opens screens by route, types and clicks through child(), and
 * checks what the service received, what the local rows hold and which snackbar messages appeared.
 * init() makes every delay end at once, and cleanup() tears down the application before deleting
 * the double, so each test begins fresh. The helpers poll with waitUntil instead of sleeping,
 * because routes, fetches and reloads all finish asynchronously.
 */
#include "app_fixture.h"
#include "await.h"
#include "gallery.h"
#include "picture_host.h"
#include "prepared_image_chooser.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/start_screen.h"
#include "controllers/backup_sets.h"
#include "controllers/employee_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/permission_helper.h"
#include "helper/settings.h"
#include "views/components/dashboard_first_row.h"
#include "views/components/form_block.h"
#include "views/components/record_grid_view.h"
#include "views/employees/item/employee_item.h"
#include "views/employees/screen/employee_edit_screen.h"
#include "views/employees/screen/employee_permission_screen.h"
#include "views/employees/screen/employee_screen.h"
#include "views/store/screen/store_edit_screen.h"
#include "views/store/screen/store_screen.h"
#include "widget/country_list.h"
#include "widget/scaling_view.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/toggle_switch.h"
#include "widget/truthy_snackbar.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace vantro_test;

namespace {

// Store id shared by the seeded store, every employee record and the owner's settings id; the
// settings id equalling this value is what makes the user count as the owner rather than an
// employee.
const QString kStoreID = QStringLiteral("s-1");

// Builds a full employee record for the store with all nine permission flags present. A flag
// missing from `flags` becomes 0, so employeeRecord("e-3", "Di New") holds no rights and
// {{"productPerm", 1}} grants only Product. The same map is used both as a service record and as a
// local row.
QVariantMap employeeRecord(const QString &id, const QString &name, const QVariantMap &flags = {})
{
    QVariantMap e{{"employeeID", id},           {"storeID", kStoreID}, {"employee", name},
                  {"email", id + "@shop.test"}, {"mobile", "0800"},    {"address", "1 Lane"},
                  {"gender", "Female"},         {"password", "secret"}};
    // Every flag is inserted, so later checks and requests never meet a missing key; iterating by
    // value builds a QString from each literal of the braced list.
    for (const QString flag :
         {"supplierPerm", "invoicePerm", "purchasePerm", "productPerm", "customerPerm",
          "categoryPerm", "employeePerm", "backupPerm", "storePerm"})
        e.insert(flag, flags.value(flag, 0));
    return e;
}

// Texts of the snackbar messages recorded since the last clearMessages(), in the order they were
// shown; start() clears them, so a test sees only what its own actions produced.
QStringList messages()
{
    QStringList texts;
    for (const auto &m : truthy_snackbar::lastMessages())
        texts << m.text;
    return texts;
}

// Reads the store's local row straight from the database, not from the providers, so assertions
// see what was persisted; an empty map stands for a missing row.
QVariantMap storeRow()
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM stores WHERE storeID = ?", {kStoreID}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Same direct read for one employee's local row; an unknown id gives an empty map, whose values
// then read as empty strings.
QVariantMap employeeRow(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM employees WHERE employeeID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// A widget of a screen; a form's column may live in a scaled scene of its own.
template<typename T>
T *child(QWidget *screen, const QString &name)
{
    // The plain lookup comes first. A form's column can sit in a separately scaled scene that is
    // not in the screen's child tree, so findChild on the screen alone would miss those fields.
    if (T *w = screen->findChild<T *>(name))
        return w;
    // Only a ProfileForm whose block already has content offers that second tree; any other screen
    // lacking the widget yields null, which callers catch with QVERIFY.
    if (auto *form = qobject_cast<ProfileForm *>(screen); form && form->formBlock()->content())
        return form->formBlock()->content()->findChild<T *>(name);
    return nullptr;
}

} // namespace

// m_service is the service double, deleted in cleanup() after m_app; m_app is the running
// application with its window, home and providers; m_delays holds the delay mode for one test.
class TestStoreStaff : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Reset before the double is deleted in cleanup(), so the application is gone before the
    // service it talks to.
    std::unique_ptr<AppFixture> m_app;
    // Scoped delay mode; resetting it restores the mode in force before, which the header test
    // does before switching to Manual.
    std::unique_ptr<delay::ScopedMode> m_delays;

    // The store on the service and in the local table, signed in as its owner.
    void start(const QVariantMap &storeFields = {}, QSize size = {1280, 800}, bool dark = false)
    {
        // The double is started for this store id and kept in m_service; cleanup() deletes it
        // explicitly.
        m_service = startService(this, kStoreID);
        QVariantMap store{{"storeID", kStoreID},
                          {"storeName", "Corner Shop"},
                          {"owner", "Ada Owner"},
                          {"email", "owner@shop.test"}};
        // Caller fields override or extend the four defaults; for example {{"country", "Brasil"}}
        // adds a country, and {{"storeName", ...}} would replace the name.
        for (auto it = storeFields.cbegin(); it != storeFields.cend(); ++it)
            store.insert(it.key(), it.value());
        m_service->records["stores"][kStoreID] = store;
        // The local row differs from the service copy: it drops "url" and carries "stored-hash" as
        // its password, which later tests compare against to tell whether a save replaced the
        // password.
        QVariantMap local = store;
        local.remove("url");
        local.insert("password", "stored-hash");
        await(DBHelper::insert("stores", local));
        // Each employee exists on the service and in the local table with the same flags: e-1
        // holds Employee and Product, e-2 holds Store and Employee; later tests rely on exactly
        // these two.
        m_service->records["employees"]["e-1"] =
            employeeRecord("e-1", "Bea Clerk", {{"employeePerm", 1}, {"productPerm", 1}});
        m_service->records["employees"]["e-2"] =
            employeeRecord("e-2", "Cy Boss", {{"storePerm", 1}, {"employeePerm", 1}});
        await(DBHelper::insert(
            "employees",
            employeeRecord("e-1", "Bea Clerk", {{"employeePerm", 1}, {"productPerm", 1}})));
        await(
            DBHelper::insert("employees", employeeRecord("e-2", "Cy Boss",
                                                         {{"storePerm", 1}, {"employeePerm", 1}})));
        // The settings are written before the application is built, which then must reach the
        // shell state within ten seconds.
        settings::setValue(settings::kId, kStoreID);
        settings::setValue(settings::kName, "Ada Owner");
        settings::setValue(settings::kEmail, "owner@shop.test");
        m_app = std::make_unique<AppFixture>(size, dark);
        QVERIFY(m_app->waitForState(Home::State::Shell, 10000));
        // Screens read the current store from the provider, so start() also waits until the
        // provider holds one.
        QVERIFY(waitUntil([this] { return bool(providers().storeProvider().store); }));
        // Clearing messages and the request log here keeps start-up traffic out of every test's
        // counts such as requestsTo(...).size().
        truthy_snackbar::clearMessages();
        m_service->clearLog();
    }

    // Acts as the employee `id` of the store (their record cached, as after their sign-in).
    void signInAs(const QString &id, const QString &name)
    {
        // Changing the settings id and the store's employeeID makes later permission checks treat
        // the user as this employee instead of the owner.
        settings::setValue(settings::kId, id);
        settings::setValue(settings::kName, name);
        settings::setValue(settings::kEmail, id + "@shop.test");
        providers().storeProvider().store->employeeID = id;
        // Fetching sellers caches both employee records in the provider, as a real sign-in would;
        // the count of 2 also confirms that no other employee is present.
        QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 2);
    }

    Providers &providers() { return m_app->providers(); }

    // Changes the route and polls until home shows a different screen of type T with the expected
    // object name; returns null on timeout, which every caller checks.
    template<typename T>
    T *open(const QString &route, const QString &name, const QVariantMap &data = {})
    {
        // Kept as a QPointer so the comparison stays valid if the old screen is deleted during the
        // change; this matters when the same route is opened twice in a row.
        const QPointer<QWidget> before = m_app->home()->screen();
        m_app->home()->changeRoute(route, data);
        T *screen = nullptr;
        waitUntil([&] {
            QWidget *now = m_app->home()->screen();
            screen = now != before ? qobject_cast<T *>(now) : nullptr;
            return screen && screen->objectName() == name;
        });
        return screen;
    }

    // True once the route matches and no rebuild is pending, so the screen for that route is
    // built; false when waitUntil gives up.
    bool routeIs(const QString &route)
    {
        return waitUntil(
            [&] { return m_app->home()->route() == route && !m_app->home()->rebuildPending(); });
    }

    void pressButton(QWidget *screen, const QString &name)
    {
        // Looked up through child(), so buttons inside a form's scaled column are found too.
        auto *button = child<QAbstractButton>(screen, name);
        // Fails loudly on a missing or disabled button, since clicking a disabled button does
        // nothing and the assertions after it would then mislead.
        QVERIFY2(button && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void setText(QWidget *screen, const QString &name, const QString &text)
    {
        auto *edit = child<QLineEdit>(screen, name);
        QVERIFY2(edit, qPrintable(name));
        // Clearing then typing key by key runs the field's edit handlers as a user's typing would;
        // an empty `text` just leaves the field cleared.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Presses "Update store" and waits for the form to leave and for both
    // reloads of the current store (getStore and fetchStore) to end.
    bool saveStore(QWidget *form)
    {
        // The spy is attached before the press so neither store change notification is missed; the
        // form leaving for "/" plus two notifications means the update and both reloads have
        // finished.
        QSignalSpy reloads(&providers().storeProvider(), &ChangeNotifier::changed);
        pressButton(form, "updateStoreButton");
        return routeIs("/") && waitUntil([&] { return reloads.count() >= 2; }, 10000);
    }

    QString fieldError(ProfileForm *form, const QString &name)
    {
        for (FormField *field : form->fields()) {
            if (field->edit()->objectName() == name)
                return field->errorText();
        }
        return "<none>";
    }

private slots:
    void init()
    {
        // Immediate mode makes every delay end at once, so debounced and timed steps run without
        // real waiting.
        m_delays = std::make_unique<delay::ScopedMode>(delay::Mode::Immediate);
        // With every delay ending at once the dashboard's unread-count poll
        // would ask without pause.
        MessageCount::setInterval(std::chrono::milliseconds::zero());
    }
    void cleanup()
    {
        // Order matters: the application goes before the double it uses, and the delay mode and
        // poll interval are restored for the next test.
        m_app.reset();
        delete m_service;
        m_service = nullptr;
        m_delays.reset();
        MessageCount::setInterval(MessageCount::kInterval);
    }

    void countriesByTheirOwnNames()
    {
        // Country names are in each country's own language; lookup accepts a code in either case
        // or the own name ("Brasil" gives code "BR"), and an empty or unknown key gives -1.
        const auto &list = country_list::countries();
        QVERIFY(list.size() > 150);
        QCOMPARE(list.at(country_list::indexOf("AT")).name, QString("Österreich"));
        QCOMPARE(list.at(country_list::indexOf("br")).name, QString("Brasil"));
        QCOMPARE(list.at(country_list::indexOf("Brasil")).code, QString("BR"));
        QCOMPARE(list.at(country_list::indexOf("AT")).dialCode, 43);
        QCOMPARE(country_list::indexOf(""), -1);
        QCOMPARE(country_list::indexOf("Atlantis"), -1);
    }

    void storeFormDefaultsChecksAndWhatIsSent()
    {
        // Checks the defaults the store form fills in, the order of its validation, and the exact
        // fields and parts of the update it sends.
        start();
        // The store as a sign-in leaves it: footer absent, currency and gender empty.
        providers().storeProvider().store->invoiceFooter.reset();
        auto *form = open<StoreEditScreen>("/store_edit_screen", "storeEditScreen");
        QVERIFY(form);
        // An empty currency and gender appear in the form's record as "$" and "Male", and these
        // defaults are what gets sent below.
        QCOMPARE(form->record().currency, std::optional<QString>("$"));
        QCOMPARE(form->record().gender, std::optional<QString>("Male"));
        QCOMPARE(child<QLineEdit>(form, "invoiceFooterField")->text(),
                 QString("Thanks for your patronage"));

        // Without a country only that is said, whatever else is empty.
        setText(form, "stateField", "");
        // With no country the press stops at a single snackbar: the state field emptied just
        // before shows no error and nothing is sent.
        pressButton(form, "updateStoreButton");
        QCOMPARE(messages(), QStringList{"Select a country"});
        QCOMPARE(fieldError(form, "stateField"), QString());
        QVERIFY(m_service->requestsTo("store/update").isEmpty());

        // countryPicker takes a code and stores the country's own name, so "AT" becomes
        // "Österreich" in the record and in the update.
        form->countryPicker("AT");
        QCOMPARE(form->record().country, std::optional<QString>("Österreich"));
        setText(form, "stateField", "Wien");
        setText(form, "cityField", "Wien");
        setText(form, "streetField", "Ring 1");
        setText(form, "mobileField", "0699");
        // An emptied footer is not sent empty: the update carries "Thank you for your patronage",
        // which differs from the text the field showed at first.
        setText(form, "invoiceFooterField", "");
        child<QCheckBox>(form, "usePaypalBox")->click();
        // 36 characters give a field error and no request, while 35 pass below, so the limit is 35
        // characters.
        setText(form, "passwordField", QString(36, 'x'));
        pressButton(form, "updateStoreButton");
        QCOMPARE(fieldError(form, "passwordField"), QString("Password is too long"));
        QVERIFY(m_service->requestsTo("store/update").isEmpty());

        // Exactly 35 characters is accepted; the update carries it as typed, and the local row
        // ends up with a different, transformed value.
        const QString password(35, 'y');
        setText(form, "passwordField", password);
        QVERIFY(saveStore(form));
        const auto sent = m_service->requestsTo("store/update");
        QCOMPARE(sent.size(), 1);
        const QVariantMap &fields = sent.first().form;
        QCOMPARE(fields.value("country").toString(), QString("Österreich"));
        QCOMPARE(fields.value("invoiceFooter").toString(), QString("Thank you for your patronage"));
        // Booleans go out as the strings "1" and "0": the clicked PayPal box sends "1" and the
        // untouched Paystack flag "0".
        QCOMPARE(fields.value("usePaypal").toString(), QString("1"));
        QCOMPARE(fields.value("usePaystack").toString(), QString("0"));
        QCOMPARE(fields.value("currency").toString(), QString("$"));
        QCOMPARE(fields.value("gender").toString(), QString("Male"));
        QCOMPARE(fields.value("password").toString(), password);
        // No logo: the placeholder goes and becomes the store's logo.
        QVERIFY(sent.first().part("logo"));
        const QVariantMap row = storeRow();
        QCOMPARE(row.value("country").toString(), QString("Österreich"));
        QVERIFY(!row.value("logo").toString().isEmpty());
        // The local row holds the new password only in transformed form: it contains neither the
        // typed text nor the old "stored-hash".
        QVERIFY(!row.value("password").toString().contains(password));
        QVERIFY(row.value("password").toString() != "stored-hash");
    }

    void storeFormEmptyPasswordAndPaypalOff()
    {
        // A store with every address field, PayPal on, and its own currency and gender, so nothing
        // falls back to a default.
        start({{"country", "Brasil"},
               {"state", "SP"},
               {"city", "Santos"},
               {"address", "Rua 1"},
               {"mobile", "011"},
               {"usePaypal", 1},
               {"currency", "R$"},
               {"gender", "Female"}});
        auto *form = open<StoreEditScreen>("/store_edit_screen", "storeEditScreen");
        QVERIFY(form);
        // The stored usePaypal value of 1 shows as a ticked box; clicking it turns the flag off
        // for the save.
        QVERIFY(child<QCheckBox>(form, "usePaypalBox")->isChecked());
        child<QCheckBox>(form, "usePaypalBox")->click();
        QVERIFY(saveStore(form));
        const QVariantMap fields = m_service->requestsTo("store/update").first().form;
        QCOMPARE(fields.value("usePaypal").toString(), QString("0"));
        QCOMPARE(fields.value("currency").toString(), QString("R$"));
        QCOMPARE(fields.value("gender").toString(), QString("Female"));
        // An empty password field leaves the password out of the update, and the local row keeps
        // "stored-hash".
        QVERIFY(!fields.contains("password"));
        QCOMPARE(storeRow().value("password").toString(), QString("stored-hash"));
        QCOMPARE(storeRow().value("usePaypal").toInt(), 0);
    }

    // Once the save is answered the form reads the store back before it
    // leaves: a press or Enter meanwhile sends no second update. The form is
    // made here with a route that only records, so it stays up while the
    // service's read of the store (the reload after the save) is held.
    void storeFormSavesOnce()
    {
        start();
        QStringList routes;
        // The navigation callback only records routes, so after asking for "/" the form is still
        // shown and its button and fields can be tried again.
        StoreEditScreen form(
            providers(), [&routes](const QString &route, const QVariantMap &) { routes << route; });
        form.resize(1280, 800);
        form.show();
        form.countryPicker("AT");
        setText(&form, "stateField", "Wien");
        setText(&form, "cityField", "Wien");
        setText(&form, "streetField", "Ring 1");
        setText(&form, "mobileField", "0699");
        m_service->setMode(ServiceDouble::Mode::Hold, "store/auth");
        pressButton(&form, "updateStoreButton");
        // Both conditions together mean the update was answered, navigation was asked for once,
        // and the reload that follows is now held by the double.
        QVERIFY(waitUntil([&] { return !routes.isEmpty() && m_service->heldCount() > 0; }));
        QCOMPARE(m_service->requestsTo("store/update").size(), 1);
        QCOMPARE(routes, QStringList{"/"});

        auto *button = child<QPushButton>(&form, "updateStoreButton");
        // While the form finishes, its update button is disabled; a click on it and Enter in a
        // field must both be ignored.
        QVERIFY(!button->isEnabled());
        button->click();
        QTest::keyClick(child<QLineEdit>(&form, "streetField"), Qt::Key_Return);
        // Waiting for no running requests gives any second update the chance to be sent before the
        // count is checked.
        QVERIFY(waitUntil([] { return Screen::runningRequests() == 0; }));
        QCOMPARE(m_service->requestsTo("store/update").size(), 1);

        QSignalSpy reloaded(&providers().storeProvider(), &ChangeNotifier::changed);
        // Releasing the held read lets the provider reload and notify; there is still exactly one
        // update and one navigation afterwards.
        m_service->releaseHeld();
        QVERIFY(waitUntil([&] { return !reloaded.isEmpty(); }));
        QCOMPARE(m_service->requestsTo("store/update").size(), 1);
        QCOMPARE(routes, QStringList{"/"});
    }

    void storeFormNeverLosesALogo_data()
    {
        // false: the logo address sits in the local row with url off; true: the form downloads it
        // from an unreachable host, which fails.
        QTest::addColumn<bool>("url");
        QTest::newRow("address in the local row") << false;
        QTest::newRow("download failed") << true;
    }
    void storeFormNeverLosesALogo()
    {
        QFETCH(bool, url);
        qputenv("VANTRO_IMAGE_HOST", "127.0.0.1:9"); // nothing answers there
        // Account name for the image host; together with the host above it decides where logo
        // downloads go.
        qputenv("VANTRO_IMAGE_ACCOUNT", "acct");
        const QString address = "https://img.example.com/acct/logo.jpg";
        start({{"country", "Brasil"},
               {"state", "SP"},
               {"city", "Santos"},
               {"address", "Rua 1"},
               {"mobile", "011"},
               {"logo", address}});
        // With url set the form starts a download of the stored logo; the test waits for it to end
        // before saving.
        providers().storeProvider().store->url = url;
        auto *form = open<StoreEditScreen>("/store_edit_screen", "storeEditScreen");
        QVERIFY(form);
        QSignalSpy ended(form, &StoreEditScreen::logoDownloadEnded);
        if (url) // saved once the download has failed
            QVERIFY(waitUntil([&] { return ended.count() == 1; }, 10000));
        // In both rows the form holds no picture bytes, yet the save must keep the stored address:
        // no logo part is sent and the row still holds it.
        QVERIFY(!form->hasLogoBytes());
        QVERIFY(saveStore(form));
        const auto sent = m_service->requestsTo("store/update");
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().part("logo"));
        QCOMPARE(storeRow().value("logo").toString(), address);
    }

    // A logo picked while the stored logo is still on its way stays the
    // logo: the late download changes neither the form nor what is saved.
    void storeFormPickedLogoBeatsTheDownload()
    {
        // The picture host serves a blue logo but holds each request, so the stored logo's
        // download stays open while a red file is picked.
        vantro_test::PictureHost host;
        host.install();
        host.pictures.insert("logo.png", vantro_test::pngBytes(Qt::blue));
        host.hold();
        const QString picked = vantro_test::writePicture("picked.png", Qt::red);
        QFile pickedFile(picked);
        QVERIFY(pickedFile.open(QIODevice::ReadOnly));
        const QByteArray pickedBytes = pickedFile.readAll();
        // The prepared chooser answers the next file dialog with the red file's path.
        vantro_test::PreparedImageChooser::install().answers << picked;
        start({{"country", "Brasil"},
               {"state", "SP"},
               {"city", "Santos"},
               {"address", "Rua 1"},
               {"mobile", "011"},
               {"logo", vantro_test::PictureHost::address("logo.png")}});
        providers().storeProvider().store->url = true;
        auto *form = open<StoreEditScreen>("/store_edit_screen", "storeEditScreen");
        QVERIFY(form);
        QSignalSpy ended(form, &StoreEditScreen::logoDownloadEnded);
        // Picking only after the host has the download waiting ensures the pick really happens
        // while that download is in flight.
        QVERIFY(waitUntil([&] { return host.waiting() == 1; }));
        pressButton(form, "pickFromFileButton");
        QVERIFY(waitUntil([&] { return form->hasLogoBytes(); }));
        // The blue download completes after the pick; the record must still hold the picked bytes
        // in base64, and the upload must carry them raw.
        host.release();
        QVERIFY(waitUntil([&] { return ended.count() == 1; }));
        QCOMPARE(form->record().logo.value_or(QString()),
                 QString::fromLatin1(pickedBytes.toBase64()));
        QVERIFY(saveStore(form));
        const auto sent = m_service->requestsTo("store/update");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().part("logo"));
        QCOMPARE(sent.first().part("logo")->data, pickedBytes);
        // The local row stores the picked picture as base64 text, not the host's address.
        QCOMPARE(storeRow().value("logo").toString(), QString::fromLatin1(pickedBytes.toBase64()));
    }

    // The chosen file deleted or changed before the save: the row and the
    // upload hold the bytes read at the pick.
    void savedPictureIsTheOneReadAtThePick_data()
    {
        // Four rows: the store form and the employee form, each with the picked file deleted or
        // overwritten after the pick.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("deleted");
        for (const QString form : {"store", "employee"}) {
            QTest::newRow(qPrintable(form + " file deleted")) << form << true;
            QTest::newRow(qPrintable(form + " file changed")) << form << false;
        }
    }
    void savedPictureIsTheOneReadAtThePick()
    {
        QFETCH(QString, form);
        QFETCH(bool, deleted);
        // The picture file is written green before the pick; the chooser returns this path when
        // the pick button is pressed.
        const QString path = vantro_test::writePicture("mine.png", Qt::green);
        vantro_test::PreparedImageChooser::install().answers << path;
        start({{"country", "Brasil"},
               {"state", "SP"},
               {"city", "Santos"},
               {"address", "Rua 1"},
               {"mobile", "011"}});
        QWidget *screen =
            form == "store"
                ? static_cast<QWidget *>(
                      open<StoreEditScreen>("/store_edit_screen", "storeEditScreen"))
                : open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen");
        QVERIFY(screen);
        // Decodes whichever record field holds the picture, logo or profileImage, from base64; an
        // unset field gives empty bytes, which QImage::fromData treats as no image.
        const auto picked = [&] {
            const std::optional<QString> text =
                form == "store" ? static_cast<StoreEditScreen *>(screen)->record().logo
                                : static_cast<EmployeeEditScreen *>(screen)->record().profileImage;
            return QByteArray::fromBase64(text.value_or(QString()).toLatin1());
        };
        pressButton(screen, "pickFromFileButton");
        // Waits until the pick has produced decodable bytes, then keeps them as the reference for
        // the upload and the stored value.
        QVERIFY(waitUntil([&] { return !QImage::fromData(picked()).isNull(); }));
        const QByteArray bytes = picked();
        // Removing the file, and in the changed row rewriting it in red, makes any later read of
        // the path differ from the bytes captured at the pick.
        QFile::remove(path);
        if (!deleted)
            vantro_test::writePicture("mine.png", Qt::red);

        QString part;
        QString stored;
        if (form == "store") {
            QVERIFY(saveStore(screen));
            part = "logo";
            stored = storeRow().value("logo").toString();
        } else {
            // An employee add needs name, mobile, email, address and password before it is sent; a
            // successful add returns to the employee list.
            setText(screen, "employeeNameField", "Eve New");
            setText(screen, "mobileField", "0700");
            setText(screen, "emailField", "eve@shop.test");
            setText(screen, "addressField", "2 Road");
            setText(screen, "passwordField", "secret-1");
            pressButton(screen, "submitButton");
            QVERIFY(routeIs("/employees"));
            // The employee upload part is named profileImageFile, while the store's is named logo.
            part = "profileImageFile";
        }
        const auto sent = m_service->requestsTo(form == "store" ? "store/update" : "employee/add");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().part(part));
        QCOMPARE(sent.first().part(part)->data, bytes);
        // The added employee's local row is found by the id the add request carried, since that id
        // is chosen at the add.
        if (form == "employee")
            stored = employeeRow(sent.first().form.value("employeeID").toString())
                         .value("profileImage")
                         .toString();
        QCOMPARE(stored, QString::fromLatin1(bytes.toBase64()));
    }

    void storeFormForAnEmployee()
    {
        start({{"country", "Brasil"},
               {"state", "SP"},
               {"city", "Santos"},
               {"address", "Rua 1"},
               {"mobile", "011"}});
        // e-2 holds Store, so the form opens; e-2 is not the owner, though, so the email is
        // read-only and no password field exists.
        signInAs("e-2", "Cy Boss");
        auto *form = open<StoreEditScreen>("/store_edit_screen", "storeEditScreen");
        QVERIFY(form);
        QVERIFY(!form->forOwner());
        QVERIFY(child<QLineEdit>(form, "emailField")->isReadOnly());
        QVERIFY(!child<QLineEdit>(form, "passwordField"));
        // Typed in anyway (read-only fields take no keys; set it as a script would).
        child<QLineEdit>(form, "emailField")->setText("thief@evil.test");
        QVERIFY(saveStore(form));
        const QVariantMap fields = m_service->requestsTo("store/update").first().form;
        // The update and the local row keep the owner's email: the form does not send a changed
        // read-only email.
        QCOMPARE(fields.value("email").toString(), QString("owner@shop.test"));
        QVERIFY(!fields.contains("password"));
        QCOMPARE(storeRow().value("email").toString(), QString("owner@shop.test"));
    }

    void storeAddressText_data()
    {
        // Non-empty parts are joined with ", " and empty ones skipped, so {"Ring 1", "", "W", ""}
        // gives "Ring 1, W"; all empty gives an empty string.
        QTest::addColumn<QStringList>("parts"); // street, city, state, country
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << QStringList{"Ring 1", "Wien", "W", "Österreich"}
                             << "Ring 1, Wien, W, Österreich";
        QTest::newRow("no city") << QStringList{"Ring 1", "", "W", "Österreich"}
                                 << "Ring 1, W, Österreich";
        QTest::newRow("country only") << QStringList{"", "", "", "Brasil"} << "Brasil";
        // No comma trails the last part shown.
        QTest::newRow("street only") << QStringList{"Ring 1", "", "", ""} << "Ring 1";
        QTest::newRow("street and state") << QStringList{"Ring 1", "", "W", ""} << "Ring 1, W";
        QTest::newRow("none") << QStringList{"", "", "", ""} << "";
    }
    void storeAddressText()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, text);
        StoreSchema s;
        s.address = parts[0];
        s.city = parts[1];
        s.state = parts[2];
        // The country stays unset when empty, so the optional's absent case is tried rather than
        // an empty string.
        if (!parts[3].isEmpty())
            s.country = parts[3];
        QCOMPARE(StorePage::setAddress(s), text);
    }

    void storePageTilesCountsThemeAndEdit()
    {
        start();
        // The seeded store has no phone or address, so those tiles show prompts instead of values.
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        auto label = [&](const char *name) { return child<QLabel>(screen, name)->text(); };
        QCOMPARE(label("userTile"), QString("Ada Owner"));
        QCOMPARE(label("phoneTile"), QString("Add phone detail"));
        QCOMPARE(label("addressTile"), QString("Add address detail"));
        QCOMPARE(label("storeTitle"), QString("Corner Shop"));
        // The four counts arrive separately from the rest of the page, so their labels are read
        // only after all four have come.
        QVERIFY(waitUntil([&] { return screen->page()->countsArrived() == 4; }));
        QCOMPARE(label("employeeCount"), QString("2 Employees"));
        QCOMPARE(label("supplierCount"), QString("0 Suppliers"));
        QCOMPARE(label("customerCount"), QString("0 Customers"));
        QCOMPARE(label("productCount"), QString("0 Products"));
        // The counts came from the page's own holders.
        QVERIFY(providers().employeeProvider().sellers.isEmpty());

        // Clicking the theme switch sets the provider to dark mode at once, while the label
        // follows after a wait.
        auto *toggle = child<ToggleSwitch>(screen, "themeSwitch");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(providers().themeProvider().getMode());
        QVERIFY(waitUntil([&] { return label("themeLabel") == "Dark Mode"; }));

        // The owner may edit, so the press navigates to the store form.
        pressButton(screen, "editStoreButton");
        QVERIFY(routeIs("/store_edit_screen"));
    }

    // The count cards share their row across the page, never below their own
    // width, and the store's name on the banner starts where the rows' texts do.
    void storePageCardsAndNameLineUp_data()
    {
        QTest::addColumn<QSize>("size");
        // A wide and a narrow window; the narrow one leaves the cards little room.
        QTest::newRow("1280") << QSize(1280, 800);
        QTest::newRow("600") << QSize(600, 900);
    }
    void storePageCardsAndNameLineUp()
    {
        QFETCH(QSize, size);
        start({}, size);
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        QWidget *page = screen->page();
        // Geometry of a named widget in page coordinates, so cards from different rows compare
        // directly.
        const auto box = [&](const char *name) {
            auto *w = child<QWidget>(screen, name);
            return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
        };
        // The content's right edge: the page width minus its right layout margin.
        const auto right = [&] {
            return page->width() - page->layout()->contentsMargins().right();
        };
        // The rows are laid out once the page has its width.
        waitUntil([&] { return box("productCountCard").right() + 1 == right(); });
        for (const auto &[left, end] : {std::pair{"employeeCountCard", "supplierCountCard"},
                                        std::pair{"customerCountCard", "productCountCard"}}) {
            // A row's first card must be at least 200 wide and its last at least 250, and the last
            // card ends flush with the content edge.
            QVERIFY2(box(left).width() >= 200 && box(end).width() >= 250, left);
            QCOMPARE(box(end).right() + 1, right());
        }
        auto *title = child<QLabel>(screen, "storeTitle");
        auto *user = child<QLabel>(screen, "userTile");
        // The banner title and the user tile start at the same x in screen coordinates.
        QCOMPARE(title->mapTo(screen, QPoint(0, 0)).x(), user->mapTo(screen, QPoint(0, 0)).x());
    }

    // A count row wider than the page is a stop of its own, named, that the
    // arrow keys scroll sideways; one that fits takes no stop. Made no stop
    // at all, its cards past the page's edge were out of the keyboard's
    // reach.
    void storeCountRowsByKeyboard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        // At 420 px the rows overflow and each must be reached once by Tab; at 1280 they fit and
        // neither should be.
        QTest::newRow("420") << QSize(420, 800) << true;
        QTest::newRow("1280") << QSize(1280, 800) << false;
    }
    void storeCountRowsByKeyboard()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        start({}, size);
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        // Layout is finished before scanning, so both count rows exist with their final widths.
        finishLayout();
        QList<QScrollArea *> rows;
        // Count rows are the scroll areas whose inner widget is named "countRow"; exactly two must
        // exist.
        for (auto *area : screen->findChildren<QScrollArea *>()) {
            if (area->widget() && area->widget()->objectName() == "countRow")
                rows << area;
        }
        QCOMPARE(rows.size(), 2);
        // Keys go to the window's handle, so focus moves as real Tab presses do; the window must
        // be active before that.
        QWidget *window = &m_app->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QList<QScrollArea *> reached;
        // Up to 60 Tab presses walk the focus chain; each row is checked once, when focus first
        // lands on it, for an accessible name and for Right moving its scroll bar.
        for (int pressed = 0; pressed < 60; ++pressed) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            finishLayout();
            // Any focused control other than a count row not yet reached is skipped.
            auto *at = qobject_cast<QScrollArea *>(scaling_view::focusedControl());
            if (!rows.contains(at) || reached.contains(at))
                continue;
            reached << at;
            QVERIFY(!at->accessibleName().isEmpty());
            QScrollBar *across = at->horizontalScrollBar();
            const int before = across->value();
            QTest::keyClick(window->windowHandle(), Qt::Key_Right);
            QVERIFY2(across->value() > before, "the arrow did not scroll the row");
        }
        QCOMPARE(reached.size(), scrolls ? 2 : 0);
    }

    // The header shrinks with the page and grows as soon as it comes back;
    // at the end of a scroll (the wheel resting, the slider let go) a
    // part-open header snaps shut, taking the page up with it, or open.
    void storePageHeaderSnaps()
    {
        start();
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        // The immediate delay mode is dropped for Manual, so the end-of-scroll delay fires only on
        // firePending() and the header can be seen mid-scroll.
        m_delays.reset();
        delay::ScopedMode manual(delay::Mode::Manual);
        // open - shut is the scroll distance over which the header shrinks; the page can always
        // scroll at least that far.
        const int open = StoreScreen::kHeaderHeight;
        const int shut = StoreScreen::kCollapsedHeight;
        QScrollBar *bar = screen->scrollBar();
        QVERIFY(waitUntil([&] { return bar->maximum() >= open - shut; })); // always scrollable
        QCOMPARE(screen->headerHeight(), open);
        QWidget *viewport = screen->findChild<QScrollArea *>("storeScroll")->viewport();
        // Sends a synthetic wheel event to the viewport's centre; 120 units is one notch, and a
        // negative count scrolls down.
        auto wheel = [&](int notches) {
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };

        wheel(-1); // down a little
        // One notch down scrolls less than the full collapse, leaving the header part-open at open
        // minus the scroll value.
        const int down = bar->value();
        QVERIFY(down > 0 && down < open - shut);
        QCOMPARE(screen->headerHeight(), open - down);
        delay::firePending(); // the wheel rests
        QCOMPARE(screen->headerHeight(), shut);
        // Snapping shut also moves the bar to open - shut, taking the page up with the header.
        QCOMPARE(bar->value(), open - shut);

        wheel(1); // back a little: the header floats back in
        const int back = bar->value();
        QVERIFY(back < open - shut);
        // Scrolling back regrows the header by the distance returned; if back is open - shut - 10,
        // the header is shut + 10.
        QCOMPARE(screen->headerHeight(), shut + (open - shut - back));
        delay::firePending();
        QCOMPARE(screen->headerHeight(), open);
        // Snapping open changes only the header; the scroll value stays at back.
        QCOMPARE(bar->value(), back); // the page stays where it was

        // A drag snaps when the slider is let go, not while it is held.
        bar->setSliderDown(true);
        // From an open header, dragging 20 further shrinks it by exactly 20; a pending delay does
        // not snap while the slider is held, only the release does.
        bar->setSliderPosition(back + 20);
        QCOMPARE(screen->headerHeight(), open - 20);
        delay::firePending();
        QCOMPARE(screen->headerHeight(), open - 20);
        bar->setSliderDown(false);
        QCOMPARE(screen->headerHeight(), shut);
        QCOMPARE(bar->value(), open - shut);

        // Back at the top the header is open again and stays so.
        bar->setValue(0);
        delay::firePending();
        // At value 0 the fired delay leaves the header fully open.
        QCOMPARE(screen->headerHeight(), open);
    }

    void storePageForEmployees()
    {
        start();
        signInAs("e-1", "Bea Clerk");
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        // The tiles show the signed-in employee's name and e-mail, not the owner's.
        QCOMPARE(child<QLabel>(screen, "userTile")->text(), QString("Bea Clerk"));
        QCOMPARE(child<QLabel>(screen, "emailTile")->text(), QString("e-1@shop.test"));
        // e-1 lacks Store, so the press gives a refusal and the route stays on the store page.
        pressButton(screen, "editStoreButton");
        QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
        QCOMPARE(messages(), QStringList{"You do not have permission to edit store"});
        QCOMPARE(m_app->home()->route(), QString("/store"));
    }

    void logoutLeavesNothingBehind()
    {
        start();
        // Sellers are fetched first, so logout can be seen to empty the cached list.
        QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 2);
        auto *screen = open<StoreScreen>("/store", "storeScreen");
        QVERIFY(screen);
        // Named on the banner as in the side bar, and level with "Edit".
        auto *logout = child<QToolButton>(screen, "logoutButton");
        auto *edit = child<QPushButton>(screen, "editStoreButton");
        QCOMPARE(logout->text(), QString("Logout"));
        QCOMPARE(logout->mapTo(screen, QPoint()).y(), edit->mapTo(screen, QPoint()).y());
        QCOMPARE(logout->height(), edit->height());
        // Logout must return to the entry state and clear the id and name settings, the login
        // table, the current store and the cached sellers.
        pressButton(screen, "logoutButton");
        QVERIFY(m_app->waitForState(Home::State::Entry, 10000));
        QVERIFY(!settings::contains(settings::kId));
        QVERIFY(!settings::contains(settings::kName));
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM login")).isEmpty());
        QVERIFY(!providers().storeProvider().store);
        QVERIFY(providers().employeeProvider().sellers.isEmpty());
    }

    void employeeGridColumns_data()
    {
        QTest::addColumn<int>("width");
        // Columns are 1 up to 1199, 2 from 1200 to 1400 and 3 from 1401; the back arrow shows only
        // in the single-column layout.
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("backArrow");
        // Window widths: 801 to 1199 are laid out at 800, without the side bar.
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801, laid out at 800") << 801 << 1 << true;
        QTest::newRow("1199, laid out at 800") << 1199 << 1 << true;
        QTest::newRow("1200") << 1200 << 2 << false;
        QTest::newRow("1400") << 1400 << 2 << false;
        QTest::newRow("1401") << 1401 << 3 << false;
    }
    void employeeGridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, backArrow);
        start({}, QSize(width, 800));
        auto *screen = open<EmployeeScreen>("/employees", "employeeScreen");
        QVERIFY(screen);
        // Both seeded employees are waited for before the grid is checked, which lays out cells of
        // kCardHeight.
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 2; }));
        QCOMPARE(screen->grid()->columnCount(), columns);
        QCOMPARE(screen->grid()->cellHeight(), EmployeeScreen::kCardHeight);
        QCOMPARE(child<QToolButton>(screen, "backButton")->isVisible(), backArrow);
    }

    // A long name takes up to two lines beside the actions: at 600 px the
    // card stays in its cell and Permissions and Edit stay whole on it.
    void longNameKeepsTheActionsWhole_data()
    {
        QTest::addColumn<QString>("name");
        // One spaced name and one unbroken word five times long, which must still fit in two
        // lines.
        QTest::newRow("words") << "Maximiliana Beatriz Fernandes-Oliveira da Costa Santos";
        QTest::newRow("one long word") << QString("Bartholomew").repeated(5);
    }
    void longNameKeepsTheActionsWhole()
    {
        QFETCH(QString, name);
        start({}, QSize(600, 900));
        // e-3 exists only on the service; the list shows it after its fetch, giving three rows.
        m_service->records["employees"]["e-3"] = employeeRecord("e-3", name);
        auto *screen = open<EmployeeScreen>("/employees", "employeeScreen");
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 3; }));
        QWidget *card = nullptr;
        QVERIFY(waitUntil([&] {
            card = child<QWidget>(screen, "employeeCard_e-3");
            return card && card->isVisible();
        }));
        auto *item = card->findChild<EmployeeItem *>("employeeItem_e-3");
        QVERIFY(item);
        QWidget *viewport = screen->grid()->viewport();
        // The card must lie wholly within the grid's viewport before anything on it is measured.
        QVERIFY(waitUntil([&] { return viewport->rect().contains(card->geometry()); }));
        const auto onCard = [&](QWidget *w) {
            return QRect(w->mapTo(card, QPoint(0, 0)), w->size());
        };
        for (const char *action : {"permissionButton", "editButton"}) {
            auto *button = child<QToolButton>(item, action);
            QVERIFY2(card->rect().contains(onCard(button)), action);
            // Each action button lies inside the card and is no narrower than its size hint, so
            // its caption is not clipped.
            QVERIFY(button->width() >= button->sizeHint().width());
        }
        // The name shows as much as two lines hold; its whole is its tip and name.
        auto *label = child<QLabel>(item, "employeeName");
        QCOMPARE(label->toolTip(), name);
        QCOMPARE(label->accessibleName(), name);
        // The shown text splits into exactly two lines, each no wider than the label's content
        // width.
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width());
        QVERIFY(card->rect().contains(onCard(label)));
        // Each action is named by its caption and the employee.
        QCOMPARE(child<QToolButton>(item, "permissionButton")->accessibleName(),
                 "Permissions " + name);
        QCOMPARE(child<QToolButton>(item, "permissionButton")->accessibleDescription(),
                 QString("Change permission"));
        QCOMPARE(child<QToolButton>(item, "editButton")->accessibleName(), "Edit " + name);
    }

    // Which card actions pass for whom. "own" is the signed-in employee's card.
    void employeeActionMatrix_data()
    {
        // Empty refusal means the action navigates; otherwise it is the exact snackbar expected.
        // e-3 is added with no rights.
        QTest::addColumn<QString>("user"); // "owner" or an employee id
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("action");  // editButton, permissionButton
        QTest::addColumn<QString>("refusal"); // empty: allowed
        const QString perm = "You do not have permission to change permission";
        QTest::newRow("owner edits") << "owner"
                                     << "e-1"
                                     << "editButton"
                                     << "";
        QTest::newRow("owner sets flags") << "owner"
                                          << "e-1"
                                          << "permissionButton"
                                          << "";
        QTest::newRow("with Employee, other card") << "e-1"
                                                   << "e-2"
                                                   << "permissionButton"
                                                   << "";
        // Even holding Employee, an employee may not change their own permissions.
        QTest::newRow("with Employee, own lock") << "e-1"
                                                 << "e-1"
                                                 << "permissionButton" << perm;
        QTest::newRow("without Employee, own edit") << "e-3"
                                                    << "e-3"
                                                    << "editButton"
                                                    << "";
        QTest::newRow("without Employee, own lock") << "e-3"
                                                    << "e-3"
                                                    << "permissionButton" << perm;
        QTest::newRow("without Employee, other edit")
            << "e-3"
            << "e-1"
            << "editButton"
            << "You do not have permission to edit employee";
        QTest::newRow("without Employee, other lock") << "e-3"
                                                      << "e-1"
                                                      << "permissionButton" << perm;
    }
    void employeeActionMatrix()
    {
        QFETCH(QString, user);
        QFETCH(QString, card);
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        start();
        m_service->records["employees"]["e-3"] = employeeRecord("e-3", "Di New");
        // The comma operator keeps both assignments under the one if: the settings id and the
        // store's employeeID both become the user.
        if (user != "owner")
            settings::setValue(settings::kId, user),
                providers().storeProvider().store->employeeID = user;
        auto *screen = open<EmployeeScreen>("/employees", "employeeScreen");
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 3; }));
        QWidget *cardWidget = nullptr;
        // The card is assigned inside the predicate, so the wait ends as soon as the card exists.
        QVERIFY(waitUntil(
            [&] { return (cardWidget = child<QWidget>(screen, "employeeCard_" + card)); }));
        auto *button = child<QToolButton>(cardWidget, action);
        QTest::mouseClick(button, Qt::LeftButton);
        // Allowed actions open the edit or permission route with the card's employee id; refused
        // ones leave the route at "/employees" with a single message.
        if (refusal.isEmpty()) {
            const QString route =
                action == "editButton" ? "/employee_edit_screen" : "/employee_permission_screen";
            QVERIFY(routeIs(route));
            QCOMPARE(m_app->home()->routeData().value("employeeID").toString(), card);
        } else {
            QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
            QCOMPARE(messages(), QStringList{refusal});
            QCOMPARE(m_app->home()->route(), QString("/employees"));
        }
    }

    void permissionScreenSavesOnlyWhenSet()
    {
        start();
        // e-3 stores productPerm and backupPerm as 2, which the screen shows as ticked.
        m_service->records["employees"]["e-3"] =
            employeeRecord("e-3", "Di New", {{"productPerm", 2}, {"backupPerm", 2}});
        QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 3);
        auto *screen = open<EmployeePermissionScreen>(
            "/employee_permission_screen", "employeePermissionScreen", {{"employeeID", "e-3"}});
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return screen->isReady(); }));
        auto box = [&](const char *name) { return child<QCheckBox>(screen, name); };
        QVERIFY(box("productPermBox")->isChecked());
        QVERIFY(!box("storePermBox")->isChecked());

        // Ticks left without "Set permission" change nothing.
        box("storePermBox")->click();
        QVERIFY(box("storePermBox")->isChecked());
        // Leaving by the back button drops the tick: the cached seller still has storePerm 0, and
        // a Store check made as e-3 fails.
        pressButton(screen, "backButton");
        QVERIFY(routeIs("/employees"));
        QCOMPARE(providers().employeeProvider().getSeller("e-3")->storePerm.value_or(0), 0);
        // The permission check reads the signed-in id from settings, so it is set to e-3 for the
        // call and back to the owner afterwards.
        settings::setValue(settings::kId, "e-3");
        QVERIFY(!await(PermissionHelper::hasPermission(
            providers(), providers().storeProvider().store, "Store")));
        settings::setValue(settings::kId, kStoreID);

        screen = open<EmployeePermissionScreen>(
            "/employee_permission_screen", "employeePermissionScreen", {{"employeeID", "e-3"}});
        QVERIFY(waitUntil([&] { return screen->isReady(); }));
        // Off then on turns the stored 2 into 1, while the untouched backupPerm is sent as its
        // stored 2; a permission update never carries the password.
        box("productPermBox")->click(); // off
        box("productPermBox")->click(); // on again: 1
        box("categoryPermBox")->click();
        pressButton(screen, "setPermissionButton");
        QVERIFY(routeIs("/employees"));
        const QVariantMap sent = m_service->requestsTo("employee/update").last().form;
        QCOMPARE(sent.value("productPerm").toString(), QString("1"));
        QCOMPARE(sent.value("backupPerm").toString(), QString("2"));
        QCOMPARE(sent.value("categoryPerm").toString(), QString("1"));
        QCOMPARE(sent.value("storePerm").toString(), QString("0"));
        QVERIFY(!sent.contains("password"));
        QCOMPARE(providers().employeeProvider().getSeller("e-3")->categoryPerm.value_or(0), 1);
    }

    // Bea is deleted here (the service takes the delete) and an Employees
    // backup made before is restored. The owner, with the list this device
    // read, saves Bea on either form: she reaches the service as an add, and
    // the form says she has no password there yet before it closes.
    void restoredEmployeeSaveSaysTheServiceHasNoPassword_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("button");
        QTest::newRow("permission screen") << "/employee_permission_screen"
                                           << "setPermissionButton";
        QTest::newRow("employee form") << "/employee_edit_screen"
                                       << "submitButton";
    }
    void restoredEmployeeSaveSaysTheServiceHasNoPassword()
    {
        QFETCH(QString, route);
        QFETCH(QString, button);
        start();
        // The Employees export is taken while e-1 still exists; e-1 is then deleted on the service
        // and the backup restored.
        const std::optional<QString> path = await(backup::exportSet(
            providers(), backup::DataSet::Employees, kStoreID, "Corner Shop", QDate(2023, 7, 5)));
        QVERIFY(path);
        QVERIFY(await(providers().employeeProvider().delete_(kStoreID, "e-1")).accepted);
        QVERIFY(
            await(backup::restoreSet(providers(), backup::DataSet::Employees, kStoreID, *path)));
        // With the service URL emptied the fetch returns two sellers, the restored e-1 among them;
        // install() then sets up the double again for the save.
        qputenv("VANTRO_SERVICE_URL", "");
        QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 2);
        m_service->install();

        QWidget *screen = nullptr;
        if (route == "/employee_permission_screen") {
            // Opened for e-1, who after the restore exists in the local list but not on the
            // service.
            auto *rights = open<EmployeePermissionScreen>(route, "employeePermissionScreen",
                                                          {{"employeeID", "e-1"}});
            QVERIFY(rights);
            QVERIFY(waitUntil([&] { return rights->isReady(); }));
            child<QCheckBox>(rights, "customerPermBox")->click();
            screen = rights;
        } else {
            auto *form =
                open<EmployeeEditScreen>(route, "employeeEditScreen", {{"employeeID", "e-1"}});
            QVERIFY(form);
            QVERIFY(waitUntil([&] { return form->isReady(); }));
            setText(form, "employeeNameField", "Bea Senior");
            screen = form;
        }
        pressButton(screen, button);
        QVERIFY(routeIs("/employees"));
        // This exact message is shown even though the route has already changed back to the list.
        QCOMPARE(messages(), QStringList{"Update successful. This employee has no password on the "
                                         "service yet: set one before they sign in online."});
        // Still on screen once the form has closed.
        const auto bars = m_app->window().findChildren<truthy_snackbar::SnackBarView *>();
        QVERIFY(std::any_of(bars.cbegin(), bars.cend(),
                            [](const QWidget *bar) { return bar->isVisible(); }));
        // On the service e-1 exists again with no password, keeping productPerm 1 from the backup
        // plus the one change made on the form.
        const QVariantMap held = m_service->records["employees"].value("e-1");
        QVERIFY(held.value("password").toString().isEmpty());
        QCOMPARE(held.value("productPerm").toInt(), 1);
        if (route == "/employee_permission_screen")
            QCOMPARE(held.value("customerPerm").toInt(), 1);
        else
            QCOMPARE(held.value("employee").toString(), QString("Bea Senior"));
    }

    // However a tick is made, "Set permission" saves it, and a refused tick
    // is undone with one message.
    void permissionTickHoweverMade_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("user"); // "owner" or an employee id
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("granted");
        // Three ways of ticking, each tried as the owner on a new employee (granted) and as e-1 on
        // backupPerm, which e-1 lacks (refused).
        for (const QString way : {"pointer", "keyboard", "toggle action"}) {
            QTest::addRow("%s, owner", qPrintable(way)) << way << "owner"
                                                        << "customerPerm" << true;
            QTest::addRow("%s, flag not held", qPrintable(way)) << way << "e-1"
                                                                << "backupPerm" << false;
        }
    }
    void permissionTickHoweverMade()
    {
        QFETCH(QString, way);
        QFETCH(QString, user);
        QFETCH(QString, flag);
        QFETCH(bool, granted);
        start();
        // Target of the refused rows, which e-1 acts on; the owner's rows act on a new e-3 with no
        // rights.
        QString target = "e-2"; // holds Store and Employee
        if (user == "owner") {
            target = "e-3";
            m_service->records["employees"][target] = employeeRecord(target, "Di New");
            QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 3);
        } else {
            signInAs(user, "Bea Clerk"); // holds Employee and Product
        }
        auto *screen = open<EmployeePermissionScreen>(
            "/employee_permission_screen", "employeePermissionScreen", {{"employeeID", target}});
        QVERIFY(waitUntil([&] { return screen->isReady(); }));
        auto *box = child<QCheckBox>(screen, flag + "Box");
        QVERIFY(!box->isChecked());
        if (way == "pointer") {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (way == "keyboard") {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            // The accessibility toggle action must pass through the same permission check as
            // pointer and keyboard.
            QVERIFY(accessibleAction(box, QAccessibleActionInterface::toggleAction()));
        }
        QCOMPARE(box->isChecked(), granted);
        // A refused tick is undone at once with a single message, and nothing is saved.
        if (!granted) {
            QCOMPARE(messages(), QStringList{"You do not have permission to change permission"});
            return;
        }
        QVERIFY(messages().isEmpty());
        pressButton(screen, "setPermissionButton");
        QVERIFY(routeIs("/employees"));
        QCOMPARE(m_service->requestsTo("employee/update").last().form.value(flag).toString(),
                 QString("1"));
        // After saving, e-3 as the signed-in id passes the Customer check, since customerPerm is
        // the flag ticked in the granted rows.
        settings::setValue(settings::kId, target);
        QVERIFY(await(PermissionHelper::hasPermission(
            providers(), providers().storeProvider().store, PermissionHelper::kCustomer)));
    }

    void anEmployeeGrantsOnlyWhatTheyHold()
    {
        start();
        // e-1 may grant Product to e-2 because e-1 holds it, but not Backup, which e-1 lacks.
        signInAs("e-1", "Bea Clerk"); // holds Employee and Product
        auto *screen = open<EmployeePermissionScreen>(
            "/employee_permission_screen", "employeePermissionScreen", {{"employeeID", "e-2"}});
        QVERIFY(waitUntil([&] { return screen->isReady(); }));
        auto *product = child<QCheckBox>(screen, "productPermBox");
        auto *backup = child<QCheckBox>(screen, "backupPermBox");
        product->click();
        QVERIFY(product->isChecked());
        backup->click();
        QVERIFY(!backup->isChecked());
        QCOMPARE(messages(), QStringList{"You do not have permission to change permission"});

        // Own flags: refused, the Employee flag notwithstanding.
        screen = open<EmployeePermissionScreen>(
            "/employee_permission_screen", "employeePermissionScreen", {{"employeeID", "e-1"}});
        QVERIFY(waitUntil([&] { return screen->isReady(); }));
        auto *store = child<QCheckBox>(screen, "storePermBox");
        // On e-1's own record even a tick on Store is undone.
        store->click();
        QVERIFY(!store->isChecked());
    }

    void employeeFormPasswordPanels()
    {
        start();
        signInAs("e-1", "Bea Clerk");
        // Cy holds "Store", which Bea lacks: no password to set.
        auto *form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                              {{"employeeID", "e-2"}});
        QVERIFY(waitUntil([&] { return form->isReady(); }));
        // e-1 may still edit and save e-2, but the form offers no way to set e-2's password.
        QVERIFY(!form->hasPasswordPanel());
        pressButton(form, "submitButton");
        QVERIFY(routeIs("/employees"));
        // Without the panel the update carries no password field at all.
        QVERIFY(!m_service->requestsTo("employee/update").last().form.contains("password"));

        // Her own record: the panel is there.
        form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                        {{"employeeID", "e-1"}});
        QVERIFY(waitUntil([&] { return form->isReady(); }));
        QVERIFY(form->hasPasswordPanel());
    }

    // An employee who holds "Employee" acts only on colleagues whose rights
    // are a subset of their own: deleting, the sign-in e-mail and the
    // password of one who holds more are refused. The owner may do all.
    void colleagueWithMoreRights_data()
    {
        QTest::addColumn<QString>("user"); // "owner" or an employee id
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action"); // delete, email, password
        QTest::addColumn<bool>("allowed");
        // e-1 holds Employee and Product; e-2 Store and Employee; e-3 Product.
        for (const QString action : {"delete", "email", "password"}) {
            QTest::addRow("%s of a colleague with more rights", qPrintable(action))
                << "e-1"
                << "e-2" << action << false;
            QTest::addRow("%s of a colleague with fewer rights", qPrintable(action))
                << "e-1"
                << "e-3" << action << true;
            QTest::addRow("%s by the owner", qPrintable(action)) << "owner"
                                                                 << "e-2" << action << true;
        }
    }
    void colleagueWithMoreRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(bool, allowed);
        start();
        // e-3 holds only Product, a subset of e-1's rights, and is added on both sides, making
        // three sellers.
        const QVariantMap third = employeeRecord("e-3", "Di New", {{"productPerm", 1}});
        m_service->records["employees"]["e-3"] = third;
        await(DBHelper::insert("employees", third));
        if (user != "owner") {
            settings::setValue(settings::kId, user);
            providers().storeProvider().store->employeeID = user;
        }
        QCOMPARE(await(providers().employeeProvider().fetchSellers(kStoreID)).size(), 3);
        const QString refusal = "You do not have permission to change permission";

        if (action == "delete") {
            auto *screen = open<EmployeeScreen>("/employees", "employeeScreen");
            QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 3; }));
            SwipeToDeleteCard *card = nullptr;
            QVERIFY(waitUntil([&] {
                return (card = child<SwipeToDeleteCard>(screen, "employeeCard_" + target));
            }));
            // requestDelete opens the confirm dialog when allowed or posts a refusal; the wait
            // ends on whichever appears first.
            card->requestDelete();
            QDialog *dialog = nullptr;
            QVERIFY(waitUntil([&] {
                dialog = m_app->window().findChild<QDialog *>("confirmDialog");
                return (dialog && dialog->isVisible()) || !messages().isEmpty();
            }));
            QCOMPARE(dialog && dialog->isVisible(), allowed);
            QCOMPARE(messages(), allowed ? QStringList() : QStringList{refusal});
            // Answering No leaves the target on the service in every row, allowed or not.
            if (dialog && dialog->isVisible())
                child<QPushButton>(dialog, "noButton")->click();
            QVERIFY(m_service->records["employees"].contains(target));
            return;
        }
        auto *form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                              {{"employeeID", target}});
        QVERIFY(waitUntil([&] { return form->isReady(); }));
        if (action == "password") {
            // The password case checks only whether the panel is offered.
            QCOMPARE(form->hasPasswordPanel(), allowed);
            return;
        }
        setText(form, "emailField", "taken-over@shop.test");
        pressButton(form, "submitButton");
        if (allowed) {
            QVERIFY(routeIs("/employees"));
            QCOMPARE(m_service->records["employees"][target].value("email").toString(),
                     QString("taken-over@shop.test"));
        } else {
            QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
            QCOMPARE(messages(), QStringList{refusal});
            QCOMPARE(m_app->home()->route(), QString("/employee_edit_screen"));
            // A refused e-mail change sends no update, and the local row keeps its seeded e-mail.
            QVERIFY(m_service->requestsTo("employee/update").isEmpty());
            QCOMPARE(employeeRow(target).value("email").toString(), target + "@shop.test");
        }
    }

    // A right revoked on another device, or the whole account deleted there,
    // stops working once the employee opens the staff or store screens: their
    // checks read the rights again.
    void revokedRightStopsOnTheStaffAndStoreScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("deleted");
        // Revoked and deleted variants for the list and the store page, plus a deleted account on
        // the dashboard's settings button.
        for (const bool deleted : {false, true}) {
            const QString change = deleted ? " deleted" : " revoked";
            QTest::newRow(qPrintable("employee list" + change)) << "/employees" << deleted;
            QTest::newRow(qPrintable("store page" + change)) << "/store" << deleted;
        }
        QTest::newRow("dashboard settings deleted") << "/" << true;
    }
    void revokedRightStopsOnTheStaffAndStoreScreens()
    {
        QFETCH(QString, screen);
        QFETCH(bool, deleted);
        start();
        signInAs("e-2", "Cy Boss"); // holds Store and Employee
        // Only the service record changes; the local row and cached seller still hold the old
        // rights until a screen's check reads them again.
        if (deleted) {
            m_service->records["employees"].remove("e-2");
        } else {
            m_service->records["employees"]["e-2"].insert("storePerm", "0");
            m_service->records["employees"]["e-2"].insert("employeePerm", "0");
        }
        if (screen == "/employees") {
            auto *list = open<EmployeeScreen>("/employees", "employeeScreen");
            QVERIFY(waitUntil([&] { return list->model()->rowCount() >= 1; }));
            pressButton(list, "addButton");
            QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
            QCOMPARE(messages(), QStringList{"You do not have permission to add employee"});
            QCOMPARE(m_app->home()->route(), QString("/employees"));
        } else if (screen == "/") {
            QVERIFY(routeIs("/"));
            QToolButton *settingsButton = nullptr;
            // The settings button is found anywhere in the application, since the dashboard shows
            // it outside a routed screen.
            QVERIFY(waitUntil(
                [&] { return (settingsButton = m_app->find<QToolButton>("settingsButton")); }));
            QTest::mouseClick(settingsButton, Qt::LeftButton);
            QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
            QCOMPARE(messages(), QStringList{"You do not have permission to edit store"});
            QCOMPARE(m_app->home()->route(), QString("/"));
        } else {
            auto *page = open<StoreScreen>("/store", "storeScreen");
            QVERIFY(page);
            pressButton(page, "editStoreButton");
            QVERIFY(waitUntil([] { return !messages().isEmpty(); }));
            QCOMPARE(messages(), QStringList{"You do not have permission to edit store"});
            QCOMPARE(m_app->home()->route(), QString("/store"));
        }
        // After the check the cached seller has both rights at 0 in either variant; value_or(1)
        // makes an unset flag fail the comparison.
        QCOMPARE(providers().employeeProvider().getSeller("e-2")->storePerm.value_or(1), 0);
        QCOMPARE(providers().employeeProvider().getSeller("e-2")->employeePerm.value_or(1), 0);
        // The local row is checked only in the revoked variant.
        if (!deleted)
            QCOMPARE(employeeRow("e-2").value("employeePerm").toInt(), 0);
    }

    void employeeAddAndEdit()
    {
        start();
        auto *form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen");
        QVERIFY(form);
        QCOMPARE(form->title(), QString("Add Employee"));
        setText(form, "employeeNameField", "Eve New");
        setText(form, "mobileField", "0700");
        setText(form, "emailField", "eve@shop.test");
        setText(form, "addressField", "2 Road");
        pressButton(form, "submitButton");
        // The password is required on add, and 36 characters are refused while 35 pass, the same
        // limit as the store form.
        QCOMPARE(fieldError(form, "passwordField"), QString("Enter employee's password"));
        setText(form, "passwordField", QString(36, 'p'));
        pressButton(form, "submitButton");
        QCOMPARE(fieldError(form, "passwordField"), QString("Password is too long"));
        setText(form, "passwordField", QString(35, 'p'));
        pressButton(form, "submitButton");
        QVERIFY(routeIs("/employees"));
        const QVariantMap added = m_service->requestsTo("employee/add").last().form;
        // Gender defaults to "Male", the store id is filled in, and every flag goes out as "0".
        QCOMPARE(added.value("gender").toString(), QString("Male"));
        QCOMPARE(added.value("storeID").toString(), kStoreID);
        for (const QString flag : {"storePerm", "employeePerm", "productPerm"})
            QCOMPARE(added.value(flag).toString(), QString("0"));
        const QString newID = added.value("employeeID").toString();
        // The stored password is a transformed form, non-empty and free of the typed text; it is
        // kept to compare after the edit.
        const QString storedForm = employeeRow(newID).value("password").toString();
        QVERIFY(!storedForm.isEmpty() && !storedForm.contains(QString(35, 'p')));

        // Edit: an empty password keeps the stored form.
        auto *list = qobject_cast<EmployeeScreen *>(m_app->home()->screen());
        QVERIFY(waitUntil([&] { return list->model()->rowCount() == 3; }));
        form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                        {{"employeeID", newID}});
        QVERIFY(waitUntil([&] { return form->isReady(); }));
        QCOMPARE(form->title(), QString("Edit Employee"));
        // The edit form never shows a stored password, so its field starts empty.
        QCOMPARE(child<QLineEdit>(form, "passwordField")->text(), QString());
        setText(form, "employeeNameField", "Eve Senior");
        pressButton(form, "submitButton");
        QVERIFY(routeIs("/employees"));
        QVERIFY(!m_service->requestsTo("employee/update").last().form.contains("password"));
        // With an empty password field the local row keeps its stored form, while the name change
        // reaches the row and the cached seller.
        QCOMPARE(employeeRow(newID).value("password").toString(), storedForm);
        QCOMPARE(employeeRow(newID).value("employee").toString(), QString("Eve Senior"));
        QCOMPARE(*providers().employeeProvider().getSeller(newID)->employeeName,
                 QString("Eve Senior"));
    }

    // A photo given by address is downloaded once for the list, whatever
    // rebuilds follow, and once for the form that edits it.
    void employeePhotoDownloadedOnce()
    {
        vantro_test::PictureHost host;
        host.install();
        host.pictures.insert("bea.png", vantro_test::pngBytes(Qt::green));
        start();
        // Both employees point at the same picture address with url set, so the list should
        // request it once in all.
        for (const QString id : {"e-1", "e-2"}) {
            m_service->records["employees"][id].insert(
                "profileImage", vantro_test::PictureHost::address("bea.png"));
            m_service->records["employees"][id].insert("url", true);
        }
        auto *list = open<EmployeeScreen>("/employees", "employeeScreen");
        QVERIFY(list);
        auto shown = [&](const QString &id) {
            auto *item = list->findChild<EmployeeItem *>("employeeItem_" + id);
            if (!item || item->photo().isNull())
                return false;
            const QImage photo = item->photo();
            return photo.pixelColor(photo.width() / 2, photo.height() / 2) == QColor(Qt::green);
        };
        QVERIFY(waitUntil([&] { return shown("e-1") && shown("e-2"); }));
        // A theme change and a resize both force rebuilds; the photos must stay shown without a
        // new request.
        providers().themeProvider().setMode(true);
        m_app->resize(600, 900);
        QVERIFY(waitUntil([&] { return shown("e-1") && shown("e-2"); }));
        QCOMPARE(host.requested, QStringList{"bea.png"});

        auto *form = open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                              {{"employeeID", "e-1"}});
        QVERIFY(form);
        // The record holds the decoded picture once it no longer contains the address;
        // value_or("https") keeps the wait going while the field is unset.
        QVERIFY(waitUntil([&] {
            return form->isReady() &&
                   !form->record().profileImage.value_or("https").contains("https");
        }));
        providers().themeProvider().setMode(false);
        // The form downloads the picture once for itself, two requests in all, and switching the
        // theme back adds no third.
        QVERIFY(waitUntil([&] { return host.requested.size() >= 2; }));
        QCOMPARE(host.requested, (QStringList{"bea.png", "bea.png"}));
    }

    void unknownEmployeeReturnsToTheList()
    {
        start();
        // An id with no seller sends the user back to the list with "Employee not found".
        open<EmployeeEditScreen>("/employee_edit_screen", "employeeEditScreen",
                                 {{"employeeID", "nobody"}});
        QVERIFY(routeIs("/employees"));
        QVERIFY(messages().contains("Employee not found"));
    }

    // Left while the record is still on its way: the form's unfinished column
    // goes with the screen, and the late answer finds nothing to fill.
    void employeeFormLeftWhileLoading()
    {
        start();
        // Clearing the cached sellers forces the form to fetch e-2 from the service, whose answers
        // are all held.
        providers().employeeProvider().sellers.clear();
        m_service->setMode(ServiceDouble::Mode::Hold);
        // Counts widgets named "formColumn" that have no parent; the unfinished form's column is
        // one of them until the screen goes.
        const auto orphanColumns = [] {
            int count = 0;
            for (QWidget *w : QApplication::allWidgets())
                count += w->objectName() == "formColumn" && !w->parent();
            return count;
        };
        QPointer<EmployeeEditScreen> form = open<EmployeeEditScreen>(
            "/employee_edit_screen", "employeeEditScreen", {{"employeeID", "e-2"}});
        QVERIFY(form);
        QVERIFY(waitUntil([&] { return m_service->heldCount() > 0; }));
        QVERIFY(!form->isReady());
        QCOMPARE(orphanColumns(), 1);

        m_app->home()->changeRoute("/employees", {});
        QVERIFY(waitUntil([&] { return !form; }));
        QCOMPARE(orphanColumns(), 0);
        // resetMode comes before the release, so the late answer is served normally; it must
        // neither revive the form nor change the route.
        m_service->resetMode();
        QVERIFY(m_service->releaseHeld() > 0);
        QVERIFY(routeIs("/employees"));
    }

    void employeeDelete_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("gone");
        // online: both copies exist; offline: the service refuses and the delete is queued;
        // serviceOnly: the local row was removed first; neither: removed on both sides, so the
        // delete fails.
        QTest::newRow("online") << "online" << true;
        QTest::newRow("offline") << "offline" << true;
        QTest::newRow("service only") << "serviceOnly" << true;
        QTest::newRow("neither") << "neither" << false;
    }
    void employeeDelete()
    {
        QFETCH(QString, how);
        QFETCH(bool, gone);
        start();
        if (how == "serviceOnly" || how == "neither")
            await(DBHelper::delete_("employees", "employeeID = ?", {"e-2"}));
        auto *screen = open<EmployeeScreen>("/employees", "employeeScreen");
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 2; }));
        if (how == "offline")
            m_service->setMode(ServiceDouble::Mode::Refuse);
        if (how == "neither")
            m_service->records["employees"].remove("e-2");
        SwipeToDeleteCard *card = nullptr;
        QVERIFY(waitUntil(
            [&] { return (card = child<SwipeToDeleteCard>(screen, "employeeCard_e-2")); }));
        card->requestDelete();
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] {
            return (dialog = m_app->window().findChild<QDialog *>("confirmDialog")) &&
                   dialog->isVisible();
        }));
        // The dialog names the employee being deleted.
        QCOMPARE(child<QLabel>(dialog, "confirmTitle")->text(), QString("Delete Cy Boss?"));
        child<QPushButton>(dialog, "yesButton")->click();
        // Waits until requests and model loading are done and either the row is gone or a message
        // has appeared.
        QVERIFY(waitUntil([&] {
            return Screen::runningRequests() == 0 && !screen->model()->isLoading() &&
                   (gone ? screen->model()->rowCount() == 1 : !messages().isEmpty());
        }));
        QCOMPARE(screen->model()->rowCount(), gone ? 1 : 2);
        QCOMPARE(bool(providers().employeeProvider().getSeller("e-2")), !gone);
        if (!gone)
            QCOMPARE(messages(), QStringList{"An error occured while deleting employee"});
        // Offline, the delete stays queued as a single entry for e-2.
        if (how == "offline")
            QCOMPARE(queuedEntries(), QStringList{"employees/e-2/delete"});
    }

    // Rows come from addGalleryRows, which supplies the window size and the dark flag for each
    // picture.
    void gallery_data() { addGalleryRows(true); }
    void gallery()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        start({{"country", "Brasil"}, {"city", "Santos"}, {"mobile", "011"}}, size, dark);
        // The mouse waits in the far corner, where it shows no hover (the
        // earlier tests' clicks left it over the title bar's back button).
        QCursor::setPos(m_app->window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));
        const QString suffix = QTest::currentDataTag();
        // Each screen is opened by route with its data and rendered to a picture named after the
        // screen and the current data tag.
        const struct
        {
            const char *route;
            const char *name;
            QVariantMap data;
        } screens[] = {
            {"/store_edit_screen", "store_form", {}},
            {"/store", "store_page", {}},
            {"/employees", "employee_list", {}},
            {"/employee_edit_screen", "employee_add", {}},
            {"/employee_edit_screen", "employee_edit", {{"employeeID", "e-1"}}},
            {"/employee_permission_screen", "employee_permission", {{"employeeID", "e-1"}}},
        };
        for (const auto &s : screens) {
            m_app->home()->changeRoute(s.route, s.data);
            QVERIFY(routeIs(s.route));
            const QImage picture = renderGallery(*m_app, QString("%1_%2").arg(s.name, suffix));
            QVERIFY(!picture.isNull());
        }
    }
};

VANTRO_TEST_MAIN(TestStoreStaff)
#include "test_store_staff.moc"
