/*
 * Drives the supplier list and supplier edit screens against a service double and providers that
 * init sets up as the owner of the purchase store. Screens get a route recorder instead of real
 * navigation, so tests check the route and data a screen asked for rather than following it. Each
 * slot opens a screen, acts through QTest clicks and keystrokes, and then polls with waitUntil
 * until the screen is idle or a snackbar message appears. Only then does it compare the model, the
 * local suppliers table, the service records and the recorded routes. Permission refusals are
 * checked by switching the stored user id partway through a test.
 */
#include "await.h"
#include "purchase_fixture.h"
#include "screen_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/settings.h"
#include "schema/purchase_schema.h"
#include "views/components/form_field.h"
#include "views/components/record_grid_view.h"
#include "views/supplier/item/supplier_item.h"
#include "views/supplier/screen/supplier_edit_screen.h"
#include "views/supplier/screen/suppliers_screen.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/truthy_snackbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kPurchaseStore;
using vantro_test::supplierRow;
using vantro_test::waitUntil;

namespace {

// True once no screen request is running; waits use it so that checks happen only after
// asynchronous loads and saves have finished.
bool idle()
{
    return Screen::runningRequests() == 0;
}

// Text of the newest snackbar message, or an empty QString before any is shown, so a wait for an
// expected message simply keeps polling.
QString lastMessage()
{
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() ? QString() : messages.last().text;
}

// One navigation request captured by recorder(): the route name and the data map passed with it.
struct Route
{
    QString name;
    QVariantMap data;
};

// Reads every local suppliers row, blocking through await and ordered by name, so tests can see
// what the device's database holds apart from the model and the service.
QList<QVariantMap> localSuppliers()
{
    return await(DBHelper::rawQuery("SELECT * FROM suppliers ORDER BY supplier"));
}

} // namespace

// Each slot runs between init and cleanup, which create and release m_service and m_providers and
// reset m_routes.
class TestSupplierScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<Providers> m_providers;
    // Every route requested since init, in order; tests compare its size, so an extra navigation
    // from a screen fails them.
    QList<Route> m_routes;

    // The ChangeRoute callback handed to each screen; it appends to m_routes and navigates
    // nowhere.
    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &data) {
            m_routes.append({route, data});
        };
    }
    // Width matters because the list's column count and back button depend on it (see
    // columns_data). The wait sits in an immediately called lambda because QVERIFY returns from
    // the function it is in on failure, and openList must still return the screen. The wait ends
    // when no request runs and the body stack has left its first page.
    std::unique_ptr<SuppliersScreen> openList(int width = 1280)
    {
        auto screen = std::make_unique<SuppliersScreen>(*m_providers, recorder());
        screen->resize(width, 800);
        screen->show();
        [&] {
            QVERIFY(waitUntil([&] {
                auto *body = screen->findChild<QStackedWidget *>();
                return idle() && body->currentIndex() != 0;
            }));
        }();
        return screen;
    }
    // Does not wait for anything: each caller waits for whatever the form's data makes it load or
    // route.
    std::unique_ptr<SupplierEditScreen> openForm(const QVariantMap &data)
    {
        auto screen = std::make_unique<SupplierEditScreen>(*m_providers, recorder(), data);
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }
    // Maps a supplier id to its model index and then to the grid's card; null when that card is
    // not a SwipeToDeleteCard.
    static SwipeToDeleteCard *cardOf(SuppliersScreen &screen, const QString &id)
    {
        return qobject_cast<SwipeToDeleteCard *>(
            screen.grid()->cardFor(screen.model()->indexOf(id)));
    }
    // The card's content as a SupplierItem, or null when there is no card or the content has
    // another type.
    static SupplierItem *itemOf(SuppliersScreen &screen, const QString &id)
    {
        SwipeToDeleteCard *card = cardOf(screen, id);
        return card ? qobject_cast<SupplierItem *>(card->content()) : nullptr;
    }
    // The open delete confirmation on the screen, or null when none exists; tests poll it to see
    // the dialog appear and then go away.
    static ConfirmDeleteDialog *question(QWidget &screen)
    {
        return screen.findChild<ConfirmDeleteDialog *>();
    }
    // Overwrites the stored user id set up for the owner, so the screens' next permission checks
    // refuse add, edit and delete.
    void signInAsEmployee() { settings::setValue(settings::kId, "emp-9"); }
    // Clears each named QLineEdit and then types the text key by key, so the form receives real
    // key events rather than a setText.
    static void fill(SupplierEditScreen &form, const QString &name, const QString &mobile,
                     const QString &email, const QString &address)
    {
        const QList<std::pair<const char *, QString>> texts{
            {"supplierName", name}, {"mobile", mobile}, {"email", email}, {"address", address}};
        for (const auto &[field, text] : texts) {
            auto *edit = form.findChild<QLineEdit *>(field);
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }

private slots:
    void init()
    {
        vantro_test::startAsOwner(this, kPurchaseStore, m_service, m_providers);
        m_routes.clear();
    }
    // Waiting for idle before stopping keeps any request from finishing after the providers are
    // gone.
    void cleanup()
    {
        QVERIFY(waitUntil(idle));
        vantro_test::stopAsOwner(m_service, m_providers);
    }

    // No suppliers are seeded, so after loading the stack must show the emptySuppliers label.
    void emptyList()
    {
        auto screen = openList();
        auto *empty = screen->findChild<QLabel *>("emptySuppliers");
        QCOMPARE(screen->findChild<QStackedWidget *>()->currentWidget(), empty);
        QCOMPARE(empty->text(), "Empty supplier list");
    }

    // The rows sit on either side of the breakpoints: 800 pixels gives one column and shows the
    // back button, 801 through 1400 give two columns, and 1401 gives three.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801") << 801 << 2 << false;
        QTest::newRow("1400") << 1400 << 2 << false;
        QTest::newRow("1401") << 1401 << 3 << false;
    }
    // One seeded name contains markup, which checks that it is shown literally.
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        vantro_test::seedSuppliers(m_service,
                                   {supplierRow("S1", "<b>Acme</b>"), supplierRow("S2", "Bolt"),
                                    supplierRow("S3", "Cog")});
        auto screen = openList(width);
        QVERIFY(waitUntil([&] { return screen->grid()->columnCount() == columns; }));
        // A cell is as high as a card's lines: no blank under a card, nothing cut.
        const int cell = screen->grid()->cellHeight();
        for (QWidget *card : screen->grid()->cards()) {
            QCOMPARE(card->height(), cell);
            const int lines = card->findChild<SupplierItem *>()->sizeHint().height();
            // The cell may be at most 16 pixels taller than the item's own size hint, and never
            // shorter; the failure message prints that height.
            QVERIFY2(lines <= cell && cell - lines <= 16, qPrintable(QString::number(lines)));
        }
        QVERIFY(cell < 180);
        QCOMPARE(screen->backButton()->isVisible(), back);
        // Names are outside text: shown as typed, never as markup.
        auto *name = itemOf(*screen, "S1")->findChild<QLabel *>("supplierName");
        QCOMPARE(name->text(), "<b>Acme</b>");
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // Searching starts at the third character. With "Ac" all three suppliers remain, and "Acm"
    // leaves only S1.
    void searchFromTheThirdCharacter()
    {
        vantro_test::seedSuppliers(m_service,
                                   {supplierRow("S1", "Acme Tools"),
                                    supplierRow("S2", "Acorn Foods"), supplierRow("S3", "Bolt")});
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        auto *field = screen->findChild<QLineEdit *>("searchSupplier");
        QVERIFY(field->isVisible());
        // While the search field is open, the add button is hidden.
        QVERIFY(!screen->findChild<QPushButton *>("addSupplier")->isVisible());
        QTest::keyClicks(field, "Ac");
        QVERIFY(waitUntil(idle));
        QCOMPARE(screen->model()->rowCount(), 3);
        QTest::keyClicks(field, "m");
        QVERIFY(waitUntil([&] { return idle() && screen->model()->rowCount() == 1; }));
        QVERIFY(screen->model()->find("S1"));
        // Back to two characters: the last answer stays; closing keeps it too.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(waitUntil(idle));
        QCOMPARE(screen->model()->rowCount(), 1);
        QTest::mouseClick(screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        QVERIFY(waitUntil(idle));
        QCOMPARE(screen->model()->rowCount(), 1);
    }

    // As owner, add routes with type 0 and edit routes with type 1 plus the supplier_id. As
    // employee, each of add, edit and delete shows its own refusal; no dialog opens and no further
    // route is recorded.
    void listActionsAndTheirRefusals()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QPushButton *>("addSupplier"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/supplier_edit_screen");
        QCOMPARE(m_routes.last().data, (QVariantMap{{"type", 0}, {"page", "supplier"}}));
        QTest::mouseClick(itemOf(*screen, "S1")->editButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_routes.size() == 2; }));
        QCOMPARE(m_routes.last().data,
                 (QVariantMap{{"supplier_id", "S1"}, {"type", 1}, {"page", "supplier"}}));

        signInAsEmployee();
        QTest::mouseClick(screen->findChild<QPushButton *>("addSupplier"), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to add supplier"; }));
        QTest::mouseClick(itemOf(*screen, "S1")->editButton(), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to edit supplier"; }));
        cardOf(*screen, "S1")->requestDelete();
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to delete supplier"; }));
        QVERIFY(!question(*screen));
        QCOMPARE(m_routes.size(), 2);
    }

    // S2 is named by purchase P1, so its deletion is refused even after YES. S1 is then kept by NO
    // and removed by YES.
    void deletion()
    {
        vantro_test::seedSuppliers(m_service,
                                   {supplierRow("S1", "Acme"), supplierRow("S2", "Linked")});
        vantro_test::seedPurchases(m_service,
                                   {vantro_test::purchaseRow("P1", "S2", "10", "10", "0")});
        auto screen = openList();

        // A purchase names the supplier: refused after the progress dialog, card kept.
        cardOf(*screen, "S2")->requestDelete();
        QVERIFY(waitUntil([&] { return question(*screen) != nullptr; }));
        QCOMPARE(question(*screen)->title(), "Delete Linked?");
        question(*screen)->yesButton()->click();
        QVERIFY(waitUntil([] {
            return lastMessage() ==
                   "Supplier cannot be deleted, stock record is linked to supplier";
        }));
        // Wait for idle so the checks below see the state after the refused request has finished.
        QVERIFY(waitUntil(idle));
        QVERIFY(screen->model()->find("S2"));
        QCOMPARE(localSuppliers().size(), 2);

        // "NO" keeps it; "YES" deletes it from the file, the service and the grid.
        cardOf(*screen, "S1")->requestDelete();
        QVERIFY(waitUntil([&] { return question(*screen) != nullptr; }));
        question(*screen)->noButton()->click();
        QVERIFY(waitUntil([&] { return !question(*screen); }));
        cardOf(*screen, "S1")->requestDelete();
        QVERIFY(waitUntil([&] { return question(*screen) != nullptr; }));
        question(*screen)->yesButton()->click();
        QVERIFY(waitUntil([] { return lastMessage() == "Supplier deleted successfully"; }));
        // Waiting for idle as well as the missing row makes the database and service checks below
        // run after every part of the deletion has finished.
        QVERIFY(waitUntil([&] { return idle() && !screen->model()->find("S1"); }));
        QCOMPARE(localSuppliers().size(), 1);
        QVERIFY(!m_service->records["suppliers"].contains("S1"));
        QVERIFY(!m_providers->supplierProvider().getSupplier("S1"));
        // The loading dialog may already have been destroyed, so a null pointer passes just like a
        // hidden dialog.
        auto *progress = screen->window()->findChild<QDialog *>("loadingDialog");
        QVERIFY(!progress || !progress->isVisible());
    }

    // One submit with every field empty except a blank mobile number shows all remaining errors at
    // once. The blank counts as a value, so mobile has no error; nothing is stored and no route is
    // recorded.
    void formValidatesEveryFieldOnSubmit()
    {
        auto form = openForm({{"type", 0}, {"page", "supplier"}});
        QCOMPARE(form->findChild<QLabel *>("title")->text(), "Add Supplier");
        form->findChild<QLineEdit *>("mobile")->setText(" "); // blanks are a value
        form->submitButton()->click();
        QVERIFY(waitUntil(idle));
        const QList<std::pair<const char *, QString>> expected{
            {"supplierName", "Enter supplier name"},
            {"mobile", QString()},
            {"email", "Enter email address"},
            {"address", "Enter supplier's company address"}};
        for (const auto &[name, message] : expected) {
            // Each FormField's object name is the line edit's name plus "Field".
            auto *field = form->findChild<FormField *>(QString(name) + "Field");
            QCOMPARE(field->errorText(), message);
        }
        QVERIFY(localSuppliers().isEmpty());
        QVERIFY(m_routes.isEmpty());
    }

    // Manual delay mode holds the save's delay open. Meanwhile the button reads "Adding
    // supplier..." and is disabled, and Return in the address field does not submit again, so
    // exactly one delay is pending. Firing it lets the single add finish: one route back, one
    // stored row for the store, one add_supplier request.
    void addFromTheListOnePressOnly()
    {
        delay::setMode(delay::Mode::Manual);
        auto form = openForm({{"type", 0}, {"page", "supplier"}});
        fill(*form, "Acme", "0803", "a@acme.test", "9 Quay");
        form->submitButton()->click();
        QCOMPARE(form->submitButton()->text(), "Adding supplier...");
        QVERIFY(!form->submitButton()->isEnabled());
        QTest::keyClick(form->findChild<QLineEdit *>("address"), Qt::Key_Return);
        QVERIFY(waitUntil([] { return delay::pendingCount() == 1; }));
        delay::firePending();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/suppliers");
        const auto rows = localSuppliers();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("supplier"), "Acme");
        QCOMPARE(rows.first().value("storeID"), kPurchaseStore);
        QCOMPARE(m_service->requestsTo("add_supplier").size(), 1);
    }

    // fetchSuppliers first loads S1 into the provider, which is where the edit form reads its
    // starting values from.
    void editWritesTheListsRecord()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        await(m_providers->supplierProvider().fetchSuppliers(kPurchaseStore));
        auto form = openForm({{"supplier_id", "S1"}, {"type", 1}, {"page", "supplier"}});
        QCOMPARE(form->findChild<QLabel *>("title")->text(), "Edit Supplier");
        QCOMPARE(form->findChild<QLineEdit *>("supplierName")->text(), "Acme");
        fill(*form, "Acme Ltd", "0803", "a@acme.test", "9 Quay");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/suppliers");
        QCOMPARE(localSuppliers().first().value("supplier"), "Acme Ltd");

        // Saving asks for the permission.
        signInAsEmployee();
        auto again = openForm({{"supplier_id", "S1"}, {"type", 1}, {"page", "supplier"}});
        again->submitButton()->click();
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to edit supplier"; }));
        // After the refusal the button is enabled again, so the user can retry.
        QVERIFY(again->submitButton()->isEnabled());
        QCOMPARE(m_routes.size(), 1);
    }

    // An id the provider does not know sends the form straight back to the list with a message,
    // without any user action.
    void unknownSupplierGoesBackToTheList()
    {
        auto form = openForm({{"supplier_id", "gone"}, {"type", 1}, {"page", "supplier"}});
        QVERIFY(waitUntil([&] { return m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/suppliers");
        QCOMPARE(lastMessage(), "Supplier not found");
    }

    // Type -1 with page "purchase" carries a purchase draft. Both back and submit return to the
    // purchase edit screen with that same shared pointer. The inner block destroys the first form
    // before the second one opens, and the second route makes the count two.
    void purchaseInProgressComesBack()
    {
        auto purchase = std::make_shared<PurchaseSchema>();
        purchase->invoiceID = "INV-9";
        const QVariantMap data{
            {"type", -1}, {"page", "purchase"}, {"purchase", QVariant::fromValue(purchase)}};
        {
            auto form = openForm(data);
            QTest::mouseClick(form->findChild<QToolButton *>("back"), Qt::LeftButton);
            QCOMPARE(m_routes.last().name, "/purchase_edit_screen");
            QCOMPARE(m_routes.last().data.value("purchase").value<PurchaseDraftPtr>(), purchase);
        }
        auto form = openForm(data);
        fill(*form, "Acme", "0803", "a@acme.test", "9 Quay");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 2; }));
        QCOMPARE(m_routes.last().name, "/purchase_edit_screen");
        QCOMPARE(m_routes.last().data.value("purchase").value<PurchaseDraftPtr>(), purchase);
    }
};

VANTRO_TEST_MAIN(TestSupplierScreens)
#include "test_supplier_screens.moc"
