/*
 * Drives the purchase entry screen end to end under Qt Test. Each test seeds the service double
 * and the local store with suppliers, products or a stored purchase. It then opens
 * PurchaseEditScreen with a route callback that only records, and works the pickers, line cards,
 * date dialog and submit button as a user would. Results are read from three places: snackbar
 * messages and field errors on the form, local database rows fetched with raw SQL, and the
 * requests and records the service double holds. init and cleanup bracket every test, and a newly
 * recorded route is taken as the sign that a save or back action has finished.
 */
#include "await.h"
#include "prepared_image_chooser.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "screen_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/route.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/settings.h"
#include "views/components/form_field.h"
#include "views/purchases/item/pick_rows.h"
#include "views/purchases/item/purchase_inputs.h"
#include "views/purchases/item/purchase_line_card.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "views/supplier/screen/supplier_edit_screen.h"
#include "widget/truthy_snackbar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

using vantro_test::await;
using vantro_test::kPurchaseStore;
using vantro_test::productRow;
using vantro_test::supplierRow;
using vantro_test::waitUntil;

namespace {

// True when no screen request is in flight. It serves as a wait condition and confirms that a save
// has fully ended before the database is read.
bool idle()
{
    return Screen::runningRequests() == 0;
}

// Text of the newest snackbar message, or an empty string when none was shown. A comparison
// against an expected message then fails cleanly instead of touching an empty list.
QString lastMessage()
{
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() ? QString() : messages.last().text;
}

// One navigation request as a screen asked for it: the route name and the data handed along with
// it.
struct Route
{
    QString name;
    QVariantMap data;
};

// Runs SQL against the local database and blocks until the rows come back.
QList<QVariantMap> rows(const QString &sql)
{
    return await(DBHelper::rawQuery(sql));
}

// Stock count the device holds for a product, read from its itemsLeft value as a whole number.
qint64 stockOf(const QString &productID)
{
    return vantro_test::localProduct(productID).value("itemsLeft").toLongLong();
}

} // namespace

// Each private slot is run as one test between init and cleanup. The helpers above the slots open
// forms and act on their widgets by object name.
class TestPurchaseForm : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    // Providers the screens read and write through. init rebuilds them for each test and cleanup
    // releases them.
    std::unique_ptr<Providers> m_providers;
    // Every route change the opened screens asked for, in order. It is cleared at init, so sizes
    // such as 1, 2 or 3 count the navigations within one test.
    QList<Route> m_routes;

    // Gives screens a route callback that only records. Nothing navigates, so a screen stays open
    // and can still be inspected after its save.
    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &data) {
            m_routes.append({route, data});
        };
    }
    // Opens the form at a fixed size and waits for three things: the supplier picker shows, the
    // product picker shows where the form has one, and no request is running. The product picker
    // is absent for a product link or an edit.
    std::unique_ptr<PurchaseEditScreen> openForm(const QVariantMap &data = {})
    {
        auto form = std::make_unique<PurchaseEditScreen>(*m_providers, recorder(), data);
        form->resize(1280, 800);
        form->show();
        // QVERIFY returns from its enclosing function on failure, so it sits in an immediately
        // called lambda rather than in this function, which returns a value.
        [&] {
            QVERIFY(waitUntil([&] {
                // Both pickers have their lists (the product picker where it shows).
                auto *list = form->findChild<QComboBox *>("supplierList");
                auto *products = form->findChild<QComboBox *>("productList");
                return list && list->isVisible() && (!products || products->isVisible()) && idle();
            }));
        }();
        return form;
    }
    // "Edit Stock" of purchase "A" as the service and the device hold it.
    std::unique_ptr<PurchaseEditScreen> openEditForm(const QVariantMap &row)
    {
        // The row is seeded into the service and onto the device first, so the form can find the
        // purchase it is asked to edit.
        vantro_test::seedPurchases(m_service, {row});
        // The stored header goes in as a shared schema next to the purchase, invoice and gen IDs;
        // the edit-mode tests check this map opens the "Edit Stock" title.
        auto header = std::make_shared<PurchaseProductSchema>(PurchaseProductSchema::fromMap(row));
        return openForm({{"purchaseFromDetail", QVariant::fromValue(header)},
                         {"purchaseID", "A"},
                         {"invoiceID", "INV-A"},
                         {"genID", "g-A"}});
    }
    // Suppliers are two named Acme (S1, S2) and one Bolt (S3), so picker index 1 is the second
    // Acme and index 2 is Bolt. Products in category c1 are Soap p1 (10 left, tax 0.5), Soap p2 (4
    // left) and Rice p3 (7 left), picked at indexes 0, 1 and 2 as the tests use them.
    void seedCatalogue()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme"), supplierRow("S2", "Acme"),
                                               supplierRow("S3", "Bolt")});
        QVariantMap soap = productRow("p1", "c1", "Soap", "10", "2.5");
        soap["tax"] = "0.5";
        vantro_test::seedProduct(m_service, soap);
        vantro_test::seedProduct(m_service, productRow("p2", "c1", "Soap", "4", "3"));
        vantro_test::seedProduct(m_service, productRow("p3", "c1", "Rice", "7", "9"));
    }
    // Emits activated directly, as a user's pick would, without opening the popup. An index beyond
    // the list fails the test at this point.
    static void choose(QWidget &form, const char *list, int index)
    {
        auto *combo = form.findChild<QComboBox *>(list);
        QVERIFY(combo && index < combo->count());
        emit combo->activated(index);
    }
    // Replaces a line edit's text by selecting all, deleting, then typing key by key, so the form
    // sees the same edit signals as from a keyboard. A field missing under root fails with its
    // name.
    static void typeInto(QWidget *root, const char *field, const QString &text)
    {
        auto *edit = root->findChild<QLineEdit *>(field);
        QVERIFY2(edit, field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Opens the date dialog and checks that it starts on today and is bounded from 2001-01-01 to
    // 2121-01-01. It then selects the day, confirms with ok, and waits for the dialog to close so
    // later steps see the picked date.
    static void pickDate(PurchaseEditScreen &form, QDate day)
    {
        QTest::mouseClick(form.findChild<QPushButton *>("purchaseDateButton"), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QVERIFY(
            waitUntil([&] { return (dialog = form.findChild<QDialog *>("purchaseDateDialog")); }));
        auto *calendar = dialog->findChild<QCalendarWidget *>("purchaseCalendar");
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QCOMPARE(calendar->minimumDate(), QDate(2001, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2121, 1, 1));
        calendar->setSelectedDate(day);
        dialog->findChild<QPushButton *>("ok")->click();
        QVERIFY(waitUntil([&] { return !form.findChild<QDialog *>("purchaseDateDialog"); }));
    }
    static QString errorOf(QWidget *root, const char *field)
    {
        auto *f = root->findChild<FormField *>(QString(field) + "Field");
        return f ? f->errorText() : QStringLiteral("<none>");
    }
    // Replaces the stored user id set up by init; productLink expects the save to be refused for
    // lack of permission after this.
    void signInAsEmployee() { settings::setValue(settings::kId, "emp-9"); }
    // A complete purchase of 3 Rice from Bolt.
    void fillOne(PurchaseEditScreen &form)
    {
        // Picks Bolt, then Rice. Rice at 3 × 8 gives a total of 24, and with 20 paid a due of 4,
        // which addOnlineOfflineRefused checks.
        choose(form, "supplierList", 2);
        choose(form, "productList", 2);
        // The card for p3 exists only once Rice is picked; the line's fields are typed into the
        // card, not the form.
        LineCard *card = form.cardOf("p3");
        QVERIFY(card);
        typeInto(card, "quantity", "3");
        typeInto(card, "costPrice", "8");
        typeInto(card, "amountPaid", "20");
        typeInto(&form, "invoiceNumber", "B-77");
        pickDate(form, QDate(2023, 1, 20));
    }

    using LineCard = purchases::LineCard;

private slots:
    void init()
    {
        // Signs in as owner of the purchase store and builds a fresh service double and providers
        // for each test.
        vantro_test::startAsOwner(this, kPurchaseStore, m_service, m_providers);
        m_routes.clear();
    }
    void cleanup()
    {
        // Screen requests end first, then the form's own loads, so nothing still running touches
        // the providers after stopAsOwner releases them.
        QVERIFY(waitUntil(idle));
        // A form's own reads (its pickers' lists) end before the holders go.
        QVERIFY(vantro_test::waitForLoadsToEnd());
        vantro_test::stopAsOwner(m_service, m_providers);
    }

    // Each press shows only the first unmet requirement, in this order: invoice number, supplier,
    // product, quantity, date. The invoice error sits under its field and raises no snackbar.
    void submitChecksInOrder()
    {
        seedCatalogue();
        auto form = openForm();
        QCOMPARE(form->findChild<QLabel *>("title")->text(), "Add Stock");
        form->submitButton()->click();
        QCOMPARE(errorOf(form.get(), "invoiceNumber"), "Enter invoice number");
        QVERIFY(truthy_snackbar::lastMessages().isEmpty());

        typeInto(form.get(), "invoiceNumber", "A-1");
        form->submitButton()->click();
        QCOMPARE(lastMessage(), "You have not selected a supplier");
        // With a supplier chosen, the next press moves on to the product check.
        choose(*form, "supplierList", 0);
        form->submitButton()->click();
        QCOMPARE(lastMessage(), "You have not selected a product");

        // A picked line starts with the stock count under "Items left" and
        // an empty "Quantity" that must be typed.
        choose(*form, "productList", 0);
        LineCard *card = form->cardOf("p1");
        QVERIFY(card);
        QCOMPARE(card->field("itemsLeft")->text(), "10");
        QCOMPARE(card->field("tax")->text(), "0.5");
        QCOMPARE(card->field("quantity")->text(), QString());
        form->submitButton()->click();
        QCOMPARE(errorOf(card, "quantity"), "Enter quantity bought");
        // After the old text is deleted a single space remains, which still counts as no quantity.
        typeInto(card, "quantity", " "); // blanks are no quantity either
        form->submitButton()->click();
        QCOMPARE(errorOf(card, "quantity"), "Enter quantity bought");
        typeInto(card, "quantity", "3");
        form->submitButton()->click();
        QCOMPARE(lastMessage(), "Choose purchase date");
        QCOMPARE(form->findChild<QLabel *>("purchaseDateText")->text(), "Select purchase date");

        // Removing the only line brings the product check back even though a date is now set. No
        // press along the way stored a purchase.
        QTest::mouseClick(card->removeButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !form->cardOf("p1"); }));
        pickDate(*form, QDate(2023, 1, 20));
        QCOMPARE(form->findChild<QLabel *>("purchaseDateText")->text(), "2023-01-20");
        form->submitButton()->click();
        QCOMPARE(lastMessage(), "You have not selected a product");
        QVERIFY(rows("SELECT * FROM purchases").isEmpty());
    }

    // The second of two same-named suppliers is kept by its id, S2, while the picker shows only
    // the name. Picking p2, then p3, then p2 again leaves two lines ordered p3, p2, with p2's card
    // reused and its texts kept.
    void namesakesAndOneProductChosenTwice()
    {
        seedCatalogue();
        auto form = openForm();
        choose(*form, "supplierList", 1); // the second "Acme"
        QCOMPARE(*form->purchase()->supplierID, "S2");
        QCOMPARE(form->findChild<QComboBox *>("supplierList")->placeholderText(), "Acme");

        choose(*form, "productList", 1); // the second "Soap"
        choose(*form, "productList", 2);
        LineCard *card = form->cardOf("p2");
        QVERIFY(card && !form->cardOf("p1"));
        typeInto(card, "quantity", "6");
        typeInto(card, "costPrice", "2");
        typeInto(card, "amountPaid", "12");
        choose(*form, "productList", 1); // again: one line, at the end, the card keeps its texts
        QCOMPARE(form->cardOf("p2"), card);
        QCOMPARE(card->field("quantity")->text(), "6");
        QCOMPARE(form->purchase()->products.size(), 2);
        QCOMPARE(*form->purchase()->products.last().productID, "p2");
        typeInto(form->cardOf("p3"), "quantity", "1");
        typeInto(form.get(), "invoiceNumber", "A-2");
        pickDate(*form, QDate(2023, 1, 20));
        form->submitButton()->click();
        // The save ends by navigating, so a recorded route together with idle means it is done.
        QVERIFY(waitUntil([&] { return idle() && !m_routes.isEmpty(); }));

        const auto headers = rows("SELECT * FROM purchases");
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first().value("supplierID"), "S2");
        const auto line = rows("SELECT * FROM purchase_products WHERE productID = 'p2'");
        QCOMPARE(line.size(), 1);
        QCOMPARE(line.first().value("quantity"), "6");
        // A typed "2" is stored in decimal form as "2.0".
        QCOMPARE(line.first().value("costPrice"), "2.0");
        // p2 had 4 left; 4 + 6 bought gives 10. The Soap with the same name, p1, keeps its own 10.
        QCOMPARE(stockOf("p2"), 10);
        QCOMPARE(stockOf("p1"), 10); // the namesake is untouched
    }

    // Three service modes are tried: answering, every request answered busy (offline), and only
    // purchase/add refused. queued says whether the purchase should wait in the local queue
    // instead of reaching the service.
    void addOnlineOfflineRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << int(ServiceDouble::Mode::Normal) << false;
        QTest::newRow("offline") << int(ServiceDouble::Mode::Busy503) << true;
        QTest::newRow("refused") << int(ServiceDouble::Mode::Refuse) << true;
    }
    void addOnlineOfflineRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, queued);
        seedCatalogue();
        // The category list is loaded first, so the test can see it emptied after the save.
        await(m_providers->productProvider().fetchProductsByCategory(kPurchaseStore, "c1"));
        auto form = openForm();
        fillOne(*form);
        // Offline: the whole service is away; refused: only the purchase is.
        const bool offline = ServiceDouble::Mode(mode) == ServiceDouble::Mode::Busy503;
        // An empty path puts the whole service in the mode; otherwise only purchase/add gets it.
        m_service->setMode(ServiceDouble::Mode(mode), offline ? QString() : "purchase/add");
        // Manual delay holds the form's pause before saving, so the disabled "Adding stock..."
        // button can be checked. The one pending delay is then fired by hand.
        delay::setMode(delay::Mode::Manual);
        QSignalSpy told(&m_providers->productProvider(), &ChangeNotifier::changed);
        form->submitButton()->click();
        QCOMPARE(form->submitButton()->text(), "Adding stock...");
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(waitUntil([] { return delay::pendingCount() == 1; }));
        delay::firePending();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/purchase");

        const auto headers = rows("SELECT * FROM purchases");
        QCOMPARE(headers.size(), 1);
        // Every mode stores the same local header: a total of 3 × 8 = 24, a due of 24 − 20 = 4,
        // and Rice stock of 7 + 3 = 10.
        QCOMPARE(headers.first().value("total"), "24.0");
        QCOMPARE(headers.first().value("due"), "4.0");
        QCOMPARE(stockOf("p3"), 10);
        // The purchase, and the stock it moved to follow it.
        QCOMPARE(vantro_test::queuedEntries().filter(QRegularExpression("^purchases/")).size(),
                 queued ? 1 : 0);
        // The service keeps the purchase only when it answered; otherwise it stays in the queue.
        QCOMPARE(m_service->records["purchases"].size(), queued ? 0 : 1);
        // The stock history's list was read again (the service's, while it answers).
        QCOMPARE(m_providers->purchaseProvider().purchases().size(), queued && !offline ? 0 : 1);
        // Product lists read stock again, and their screens hear so (the form,
        // still open here, reads its picker's list anew).
        QVERIFY(m_providers->productProvider().productsByCategory().isEmpty());
        // The changed signal fired at least once, so screens holding product lists learn the stock
        // moved.
        QVERIFY(told.count() > 0);
    }

    // The stock history is read again after the save: a press or Enter while
    // that read is under way stores nothing more (7 + 3 stays 10, not 13).
    void addStockSavesOnce()
    {
        seedCatalogue();
        auto form = openForm();
        fillOne(*form);
        m_service->setMode(ServiceDouble::Mode::Hold, "select_limited_store_purchases");
        delay::setMode(delay::Mode::Manual);
        form->submitButton()->click();
        QVERIFY(waitUntil([] { return delay::pendingCount() == 1; }));
        delay::firePending();
        // The stored purchase, and the stock history's read held after it
        // (on a busy machine the row may be committed a moment after the
        // read is asked for).
        QVERIFY(waitUntil([&] {
            // The purchase row is polled together with the held read, since either may land first.
            return m_service->heldCount() >= 1 && rows("SELECT * FROM purchases").size() == 1;
        }));

        // While the read is held, the button stays disabled. A click and Enter in the invoice
        // field start no new delay and record no route.
        QVERIFY(!form->submitButton()->isEnabled());
        QCOMPARE(form->submitButton()->text(), "Adding stock...");
        form->submitButton()->click();
        QTest::keyClick(form->findChild<QLineEdit *>("invoiceNumber"), Qt::Key_Return);
        QCOMPARE(delay::pendingCount(), 0);
        QVERIFY(m_routes.isEmpty());

        // Releasing the held read lets the save finish. There is still one purchase on the device
        // and one on the service, and Rice stock stays 10.
        m_service->releaseHeld();
        // The save ends after the held read is answered and the list is
        // read again: slow under a sanitizer on a busy machine.
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }, 30000));
        QCOMPARE(m_routes.last().name, "/purchase");
        QCOMPARE(rows("SELECT * FROM purchases").size(), 1);
        QCOMPARE(m_service->records["purchases"].size(), 1);
        QCOMPARE(stockOf("p3"), 10);
    }

    // Field checks refuse a cost that is no amount and a quantity that is no whole number, and
    // send no purchase/add. A cost of 5000000000000 × 2 passes those checks but is refused by the
    // save. The form then comes back whole: the button is enabled with its label, the typed values
    // remain, and nothing is stored or routed.
    void badNumberKeepsTheForm()
    {
        seedCatalogue();
        auto form = openForm();
        fillOne(*form);
        // Money that is no amount is refused under its field.
        typeInto(form->cardOf("p3"), "costPrice", "abc");
        form->submitButton()->click();
        QCOMPARE(errorOf(form->cardOf("p3"), "costPrice"), "Enter a valid amount");
        QVERIFY(m_service->requestsTo("purchase/add").isEmpty());
        // A quantity that is no whole number too.
        typeInto(form->cardOf("p3"), "costPrice", "8");
        typeInto(form->cardOf("p3"), "quantity", "1.5");
        form->submitButton()->click();
        QCOMPARE(errorOf(form->cardOf("p3"), "quantity"), "Enter a whole quantity");
        QVERIFY(m_service->requestsTo("purchase/add").isEmpty());
        // A line whose sum is beyond what money holds is refused by the save.
        typeInto(form->cardOf("p3"), "costPrice", "5000000000000");
        typeInto(form->cardOf("p3"), "quantity", "2");
        form->submitButton()->click();
        QVERIFY(waitUntil([] { return lastMessage() == "The amount is beyond what can be kept"; }));
        QVERIFY(waitUntil(idle));
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->submitButton()->text(), "Add Stock");
        QCOMPARE(form->cardOf("p3")->field("quantity")->text(), "2");
        QCOMPARE(form->cardOf("p3")->field("costPrice")->text(), "5000000000000");
        QCOMPARE(form->findChild<QLineEdit *>("invoiceNumber")->text(), "B-77");
        QVERIFY(rows("SELECT * FROM purchases").isEmpty());
        QVERIFY(m_routes.isEmpty());
    }

    // Opening with a product makes it the only line and removes the product picker. The card shows
    // quantity 0 and tax 0 (not the product's tax of 1), and the product's own items left.
    void productLink()
    {
        seedCatalogue();
        auto product = std::make_shared<ProductSchema>();
        product->productID = "p3";
        product->productName = "Rice";
        product->itemsLeft = "7";
        product->costPrice = "8";
        product->sellingPrice = "9";
        product->tax = "1";
        auto form = openForm({{"product", QVariant::fromValue(product)}});
        QVERIFY(!form->findChild<QComboBox *>("productList"));
        LineCard *card = form->cardOf("p3");
        QVERIFY(card);
        QCOMPARE(card->field("quantity")->text(), "0");
        QCOMPARE(card->field("tax")->text(), "0");
        QCOMPARE(card->field("itemsLeft")->text(), "7");
        QTest::mouseClick(form->findChild<QToolButton *>("back"), Qt::LeftButton);
        // The back button records a route to /product; this is the one route productLink expects.
        QCOMPARE(m_routes.last().name, "/product");

        // The link opens the form unchecked: saving asks for "Purchase".
        signInAsEmployee();
        // The supplier, invoice and date are filled, so the permission message is the only thing
        // left to stop the save.
        choose(*form, "supplierList", 0);
        typeInto(form.get(), "invoiceNumber", "L-1");
        pickDate(*form, QDate(2023, 1, 20));
        form->submitButton()->click();
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to add purchase"; }));
        QVERIFY(waitUntil(idle));
        QVERIFY(rows("SELECT * FROM purchases").isEmpty());
        QVERIFY(form->submitButton()->isEnabled());
        // Only the back route was recorded: the refused save neither stored a purchase nor
        // navigated.
        QCOMPARE(m_routes.size(), 1);
    }

    // Pairs a stored due with the money text shown for it; owing is true only above zero. "1,500"
    // is read with its grouping comma, and display rounds to the cent, so 12.345 shows $12.35 and
    // 0.375 shows $0.38.
    void editModeDue_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("owing");
        // The due shows as money, as every other screen shows it.
        QTest::newRow("250") << "250"
                             << "$250.00" << true;
        QTest::newRow("12.5") << "12.5"
                              << "$12.50" << true;
        QTest::newRow("0.25") << "0.25"
                              << "$0.25" << true;
        QTest::newRow("1250") << "1250"
                              << "$1,250.00" << true;
        QTest::newRow("0") << "0"
                           << "$0.00" << false;
        QTest::newRow("-3") << "-3"
                            << "-$3.00" << false;
        // Read as the store types money.
        QTest::newRow("1,500") << "1,500"
                               << "$1,500.00" << true;
        // Shown to the cent, kept to the last decimal.
        QTest::newRow("12.345") << "12.345"
                                << "$12.35" << true;
        QTest::newRow("0.375") << "0.375"
                               << "$0.38" << true;
        QTest::newRow("12.3456789") << "12.3456789"
                                    << "$12.35" << true;
    }
    // Editing only the note keeps the due as stored.
    void editModeDue()
    {
        QFETCH(QString, due);
        QFETCH(QString, shown);
        QFETCH(bool, owing);
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        // The stored row has a total of 3000 and 50 paid, with the due from the data row. After
        // the save, the paid amount is recomputed as the total minus the due.
        const QVariantMap row = vantro_test::purchaseRow("A", "S1", "3000", "50", due);
        auto form = openEditForm(row);
        QCOMPARE(form->findChild<QLabel *>("title")->text(), "Edit Stock");
        QVERIFY(!form->findChild<QComboBox *>("productList"));
        // Edit mode hides the product picker and the add supplier button. The supplier picker
        // shows the stored supplier's name.
        QVERIFY(!form->findChild<QPushButton *>("addSupplier")->isVisible());
        QCOMPARE(form->findChild<QComboBox *>("supplierList")->placeholderText(), "Acme");
        auto *dueField = form->findChild<purchases::DueInput *>();
        QCOMPARE(dueField->text(), shown);
        QCOMPARE(dueField->isOwing(), owing);
        QCOMPARE(form->submitButton()->text(), "Updating Stock Details");

        typeInto(form.get(), "note", "paid in cash");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/purchase");
        const auto stored = rows("SELECT * FROM purchases WHERE purchaseID = 'A'");
        QCOMPARE(stored.first().value("note"), "paid in cash");
        // As stored, but for the store's own form, which is kept as its amount.
        const Money amount = Money::parse(QString(due).remove(','));
        QCOMPARE(stored.first().value("due").toString(), due.contains(',') ? amount.text() : due);
        QCOMPARE(stored.first().value("amountPaid").toString(),
                 (Money::parse("3000") - amount).text());
    }

    // The chosen file deleted or changed before the save: the row and the
    // upload hold the bytes read at the pick.
    void savedInvoiceIsTheOneReadAtThePick_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("file deleted") << true;
        QTest::newRow("file changed") << false;
    }
    void savedInvoiceIsTheOneReadAtThePick()
    {
        // In both cases the green picture is read at the pick; afterwards it is deleted, or
        // overwritten with a red one.
        QFETCH(bool, deleted);
        seedCatalogue();
        const QString path = vantro_test::writePicture("receipt.png", Qt::green);
        // The chooser is primed to answer the next pick with the green picture's path.
        vantro_test::PreparedImageChooser::install().answers = {path};
        auto form = openForm();
        fillOne(*form);
        QTest::mouseClick(form->findChild<QPushButton *>("invoiceImageButton"), Qt::LeftButton);
        // The form keeps the picked image as base64 in file once read. Decoding it here keeps the
        // exact bytes to compare against later.
        QVERIFY(waitUntil([&] { return !form->purchase()->file.value_or(QString()).isEmpty(); }));
        const QByteArray picked = QByteArray::fromBase64(form->purchase()->file->toLatin1());
        QVERIFY(!QImage::fromData(picked).isNull());
        QFile::remove(path);
        if (!deleted)
            vantro_test::writePicture("receipt.png", Qt::red);

        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        const auto added = m_service->requestsTo("purchase/add");
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().part("imageFile"));
        // The upload part carries the bytes read at the pick, not whatever sits on disk at save
        // time.
        QCOMPARE(added.first().part("imageFile")->data, picked);
        // The file column stores those same bytes as base64.
        QCOMPARE(rows("SELECT file FROM purchases").first().value("file").toString(),
                 QString::fromLatin1(picked.toBase64()));
    }

    // A due typed above the total would store a payment below 0: refused
    // under the field. Below 0 (paid over the total) stays allowed.
    void editModeTypedDue_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("due"); // stored afterwards
        // A due above the total is refused, with the total shown as money in the message, and the
        // stored due stays 50.
        QTest::newRow("above the total") << "300"
                                         << "301"
                                         << "More than the purchase's total ($300.00)"
                                         << "50";
        QTest::newRow("the total") << "300"
                                   << "300"
                                   << ""
                                   << "300";
        QTest::newRow("overpaid") << "300"
                                  << "-5"
                                  << ""
                                  << "-5";
        // A cost may keep fractions of a cent (3 x 0.3333): the total typed
        // as it shows is the whole total.
        QTest::newRow("a total of fractions of a cent, typed as shown") << "0.9999"
                                                                        << "$1.00"
                                                                        << ""
                                                                        << "0.9999";
        QTest::newRow("a total of fractions of a cent, a cent more")
            << "0.9999"
            << "1.01"
            << "More than the purchase's total ($1.00)"
            << "0.5";
    }
    void editModeTypedDue()
    {
        QFETCH(QString, total);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, due);
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        // For a total of 300, the stored paid and due are 250 and 50. For 0.9999, they are 0.4999
        // and 0.5, which again add up to the total.
        const bool cents = total == "300";
        const QVariantMap row = vantro_test::purchaseRow("A", "S1", total, cents ? "250" : "0.4999",
                                                         cents ? "50" : "0.5");
        auto form = openEditForm(row);
        typeInto(form.get(), "due", typed);
        form->submitButton()->click();
        if (!error.isEmpty()) {
            QVERIFY(waitUntil([&] { return errorOf(form.get(), "due") == error; }));
            QVERIFY(waitUntil(idle));
            QVERIFY(m_routes.isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        }
        const auto stored = rows("SELECT * FROM purchases WHERE purchaseID = 'A'");
        // Values are compared as parsed Money rather than text, so forms such as "50" and "50.0"
        // can match. Paid is always checked as total minus due.
        QCOMPARE(Money::parse(stored.first().value("due")), Money::parse(due));
        QCOMPARE(Money::parse(stored.first().value("amountPaid")),
                 Money::parse(total) - Money::parse(due));
    }

    // A stored due above the total, left alone, would store a payment below
    // 0 all the same: refused under the due until it is mended.
    void storedDueAboveTheTotal()
    {
        vantro_test::seedSuppliers(m_service, {supplierRow("S1", "Acme")});
        auto form = openEditForm(vantro_test::purchaseRow("A", "S1", "300", "0", "1250"));
        typeInto(form.get(), "note", "paid in cash");
        form->submitButton()->click();
        QCOMPARE(errorOf(form.get(), "due"), "More than the purchase's total ($300.00)");
        QVERIFY(m_service->requestsTo("purchase/update").isEmpty());
        typeInto(form.get(), "due", "$250");
        form->submitButton()->click();
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 1; }));
        const auto stored = rows("SELECT * FROM purchases WHERE purchaseID = 'A'");
        QCOMPARE(stored.first().value("due"), "250.0");
        QCOMPARE(stored.first().value("amountPaid"), "50.0");
    }

    // Leaving to add a supplier hands the draft purchase along in the route data. The purchase
    // form is then rebuilt from that data after the supplier is saved, and the save uploads the
    // picked image.
    void supplierRoundTripKeepsEverything()
    {
        seedCatalogue();
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {vantro_test::writePicture("invoice.png", Qt::red)};
        // Holds the route data the purchase form sent; it outlives the form, which is destroyed at
        // the end of the block.
        QVariantMap back;
        {
            auto form = openForm();
            choose(*form, "productList", 2);
            typeInto(form->cardOf("p3"), "quantity", "3");
            typeInto(form->cardOf("p3"), "costPrice", "8");
            // A text not typed key by key (pasted, completed) is kept as well.
            form->cardOf("p3")->field("sellingPrice")->edit()->setText("11");
            form->cardOf("p3")->field("tax")->edit()->setText("0.5");
            typeInto(form.get(), "invoiceNumber", "B-77");
            typeInto(form.get(), "note", "by van");
            QTest::mouseClick(form->findChild<QPushButton *>("invoiceImageButton"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return !form->purchase()->file->isEmpty(); }));
            QTest::mouseClick(form->findChild<QPushButton *>("addSupplier"), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return m_routes.size() == 1; }));
            QCOMPARE(m_routes.last().name, "/supplier_edit_screen");
            QCOMPARE(m_routes.last().data.value("page"), "purchase");
            QCOMPARE(m_routes.last().data.value("type"), -1);
            back = m_routes.last().data;
        }
        // The system back action on the supplier form hands the purchase back too.
        const BackTarget systemBack = MRoute::backTarget("/supplier_edit_screen", back);
        QCOMPARE(systemBack.route, "/purchase_edit_screen");
        QCOMPARE(systemBack.data.value("purchase").value<PurchaseDraftPtr>(),
                 back.value("purchase").value<PurchaseDraftPtr>());
        {
            // The supplier form gets the same data. Its save records the second route, which goes
            // back to the purchase form.
            SupplierEditScreen supplierForm(*m_providers, recorder(), back);
            for (const auto &[field, text] : {std::pair{"supplierName", "Dray"},
                                              {"mobile", "1"},
                                              {"email", "d@d.test"},
                                              {"address", "Yard"}})
                typeInto(&supplierForm, field, text);
            supplierForm.submitButton()->click();
            QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 2; }));
        }
        QCOMPARE(m_routes.last().name, "/purchase_edit_screen");
        // A new form opened from the returned data shows every typed field and the picked image's
        // name again.
        auto form = openForm(m_routes.last().data);
        QVERIFY(form->findChild<QComboBox *>("productList"));
        QCOMPARE(form->cardOf("p3")->field("quantity")->text(), "3");
        QCOMPARE(form->cardOf("p3")->field("costPrice")->text(), "8");
        QCOMPARE(form->cardOf("p3")->field("sellingPrice")->text(), "11");
        QCOMPARE(form->cardOf("p3")->field("tax")->text(), "0.5");
        QCOMPARE(form->findChild<QLineEdit *>("invoiceNumber")->text(), "B-77");
        QCOMPARE(form->findChild<QLineEdit *>("note")->text(), "by van");
        QCOMPARE(form->findChild<QLabel *>("invoiceImageText")->text(), "202201161332071.jpg");
        // "Dray", the new one, once the supplier list has been read again.
        QVERIFY(
            waitUntil([&] { return form->findChild<QComboBox *>("supplierList")->count() == 4; }));
        choose(*form, "supplierList", 3);
        pickDate(*form, QDate(2023, 2, 1));
        form->submitButton()->click();
        // The save records the third route and sends one purchase/add carrying the image part, and
        // the stored row keeps a non-empty file.
        QVERIFY(waitUntil([&] { return idle() && m_routes.size() == 3; }));
        const auto added = m_service->requestsTo("purchase/add");
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().part("imageFile"));
        QVERIFY(!rows("SELECT file FROM purchases").first().value("file").toString().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestPurchaseForm)
#include "test_purchase_form.moc"
