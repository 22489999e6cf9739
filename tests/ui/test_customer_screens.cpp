#include "await.h"
#include "customer_fixture.h"
#include "screen_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/customer_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "helper/settings.h"
#include "models/login_model.h"
#include "views/components/form_field.h"
#include "views/components/record_grid_view.h"
#include "views/customers/item/customer_item.h"
#include "views/customers/screen/customer_edit_screen.h"
#include "views/customers/screen/customers_screen.h"
#include "widget/swipe_to_delete_card.h"
#include "widget/truthy_snackbar.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

using vantro_test::await;
using vantro_test::customerRow;
using vantro_test::customerRows;

namespace {

const QString kStore = vantro_test::kCustomerStore;

using vantro_test::waitUntil;

bool idle()
{
    return Screen::runningRequests() == 0;
}

QString lastMessage()
{
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() ? QString() : messages.last().text;
}

struct Route
{
    QString name;
    QVariantMap data;
};

} // namespace

class TestCustomerScreens : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<Providers> m_providers;
    QList<Route> m_routes;

    ChangeRoute recorder()
    {
        return [this](const QString &route, const QVariantMap &data) {
            m_routes.append({route, data});
        };
    }
    void seed(const QList<QVariantMap> &rows)
    {
        vantro_test::seedServiceCustomers(*m_service, rows);
        vantro_test::seedLocalCustomers(rows);
    }
    std::unique_ptr<CustomersScreen> openList(int width = 1280)
    {
        auto screen = std::make_unique<CustomersScreen>(*m_providers, recorder());
        screen->resize(width, 800);
        screen->show();
        const auto shown = [&] {
            const bool empty = screen->findChild<QStackedWidget *>()->currentWidget() ==
                               screen->findChild<QLabel *>("emptyCustomers");
            return idle() && (screen->model()->rowCount() > 0 || empty);
        };
        [&] { QVERIFY(waitUntil(shown)); }();
        return screen;
    }
    // The card that shows a customer.
    static SwipeToDeleteCard *cardOf(CustomersScreen &screen, const QString &id)
    {
        return qobject_cast<SwipeToDeleteCard *>(
            screen.grid()->cardFor(screen.model()->indexOf(id)));
    }
    static CustomerItem *itemOf(CustomersScreen &screen, const QString &id)
    {
        SwipeToDeleteCard *card = cardOf(screen, id);
        return card ? qobject_cast<CustomerItem *>(card->content()) : nullptr;
    }
    void signInAsEmployee() { settings::setValue(settings::kId, "emp-9"); }

private slots:
    void init()
    {
        vantro_test::startAsOwner(this, kStore, m_service, m_providers);
        m_routes.clear();
    }
    void cleanup()
    {
        QVERIFY(waitUntil(idle));
        vantro_test::stopAsOwner(m_service, m_providers);
    }

    void emptyList()
    {
        auto screen = openList();
        QCOMPARE(screen->findChild<QStackedWidget *>()->currentWidget(),
                 screen->findChild<QLabel *>("emptyCustomers"));
        QCOMPARE(screen->findChild<QLabel *>("emptyCustomers")->text(), "Empty customer list");
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        QTest::newRow("800") << 800 << 1 << true;
        QTest::newRow("801") << 801 << 3 << false;
        QTest::newRow("802") << 802 << 2 << false;
        QTest::newRow("1400") << 1400 << 2 << false;
        QTest::newRow("1401") << 1401 << 3 << false;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        seed(customerRows(3));
        auto screen = openList(width);
        QVERIFY(waitUntil([&] { return screen->grid()->columnCount() == columns; }));
        // A cell is as high as a card's lines: no blank under a card, nothing cut.
        const int cell = screen->grid()->cellHeight();
        for (QWidget *card : screen->grid()->cards()) {
            QCOMPARE(card->height(), cell);
            const int lines = card->findChild<CustomerItem *>()->sizeHint().height();
            QVERIFY2(lines <= cell && cell - lines <= 16, qPrintable(QString::number(lines)));
        }
        QVERIFY(cell < 180);
        QCOMPARE(screen->findChild<QWidget *>("back")->isVisible(), back);
    }

    void endCell_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100") << 100;
        QTest::newRow("150") << 150;
    }
    // The end cell spins while a full page may have more after it; reaching
    // the end asks for the next page once.
    void endCell()
    {
        QFETCH(int, count);
        seed(customerRows(count));
        auto screen = openList();
        CustomersScreen::Model *model = screen->model();
        QCOMPARE(model->rowCount(), 100);
        QVERIFY(!model->atEnd()); // the end cell spins
        QVERIFY(screen->grid()->endCell());
        QScrollBar *bar = screen->grid()->verticalScrollBar();
        QVERIFY(waitUntil([&] {
            bar->setValue(bar->maximum());
            return model->atEnd() && idle();
        }));
        QCOMPARE(model->rowCount(), count);
        QCOMPARE(m_service->requestsTo("select_store_customers/100").size(), 1);
        QVERIFY(screen->grid()->endCell()->isHidden());
    }

    void searchFromTwoCharactersShowingOnlyTheLatest()
    {
        seed({customerRow("A", kStore, "Cuthbert"), customerRow("B", kStore, "Custer"),
              customerRow("C", kStore, "Ann")});
        vantro_test::seedLocalCustomers({customerRow("L", kStore, "Cuddly")});
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QWidget *>("searchToggle"), Qt::LeftButton);
        auto *field = screen->findChild<QLineEdit *>("searchCustomer");
        QVERIFY(field->isVisible());
        QTest::keyClicks(field, "C");
        QVERIFY(waitUntil(idle));
        QVERIFY(m_service->requestsTo("search_store_customers").isEmpty());
        QCOMPARE(screen->model()->rowCount(), 3); // the list stays

        // "Cu" hangs until the client gives up and reads the local table
        // (where "Cuddly" is); "Cus" answers at once. "Cu"'s late answer is not shown.
        KHTTP::setTimeoutMs(1500);
        m_service->setMode(ServiceDouble::Mode::Hang, "search_store_customers/Cu");
        QTest::keyClicks(field, "u");
        QVERIFY(waitUntil(
            [&] { return m_service->requestsTo("search_store_customers/Cu").size() == 1; }));
        QTest::keyClicks(field, "s");
        QVERIFY(waitUntil(idle, 15000));
        QStringList shown;
        for (const auto &record : screen->model()->records())
            shown.append(*record->name);
        QCOMPARE(shown, QStringList{"Custer"});

        // Ending the search shows the loaded customers again.
        QTest::mouseClick(screen->findChild<QWidget *>("searchToggle"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return idle() && screen->model()->rowCount() == 3; }));
    }

    void employeeWithoutCustomerIsRefused()
    {
        seed(customerRows(1));
        auto screen = openList();
        signInAsEmployee();
        QTest::mouseClick(screen->findChild<QWidget *>("addCustomer"), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to add customer"; }));
        QTest::mouseClick(itemOf(*screen, "C000")->editButton(), Qt::LeftButton);
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to edit customer"; }));
        SwipeToDeleteCard *card = cardOf(*screen, "C000");
        card->requestDelete();
        QVERIFY(waitUntil(
            [] { return lastMessage() == "You do not have permission to delete customer"; }));
        QVERIFY(waitUntil([&] { return !card->isAsking(); }));
        QVERIFY(!screen->deleteDialog());
        QVERIFY(m_routes.isEmpty());
    }

    void ownerOpensTheForm()
    {
        seed(customerRows(1));
        auto screen = openList();
        QTest::mouseClick(screen->findChild<QWidget *>("addCustomer"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_routes.size() == 1; }));
        QCOMPARE(m_routes.last().name, "/customer_edit_screen");
        QCOMPARE(m_routes.last().data, (QVariantMap{{"type", 0}}));
        QTest::mouseClick(itemOf(*screen, "C000")->editButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_routes.size() == 2; }));
        const QVariantMap data = m_routes.last().data;
        QCOMPARE(data.value("customer_id"), QVariant("C000"));
        QCOMPARE(data.value("type"), QVariant(1));
        // The list's own record, not a copy.
        QCOMPARE(data.value("customer").value<CustomerPtr>(), screen->model()->find("C000"));
    }

    void registeredCustomersAreRefused()
    {
        QVariantMap registered = customerRow("R1", kStore, "Web Shopper");
        registered["isRegistered"] = 1;
        vantro_test::seedServiceCustomers(*m_service, {registered});
        auto screen = openList();
        QTest::mouseClick(itemOf(*screen, "R1")->editButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] { return lastMessage() == "You cannot edit a registered customer"; }));
        cardOf(*screen, "R1")->requestDelete();
        QVERIFY(
            waitUntil([] { return lastMessage() == "You cannot delete a registered customer"; }));
        QVERIFY(!screen->deleteDialog());
    }

    void swipeDelete()
    {
        seed({customerRow("A", kStore, "<b>Ann</b>"), customerRow("B", kStore, "Bob")});
        auto screen = openList();
        SwipeToDeleteCard *card = cardOf(*screen, "A");
        card->requestDelete();
        QVERIFY(waitUntil([&] { return screen->deleteDialog() != nullptr; }));
        auto *question = screen->deleteDialog()->findChild<QLabel *>("deleteQuestion");
        QCOMPARE(question->text(), "Delete <b>Ann</b>?");
        QCOMPARE(question->textFormat(), Qt::PlainText);
        screen->deleteDialog()->findChild<QPushButton *>("no")->click();
        QVERIFY(waitUntil([&] { return !card->isAsking(); }));
        QCOMPARE(screen->model()->rowCount(), 2);

        // "YES": the pause, then the progress dialog while the deletion runs.
        delay::setMode(delay::Mode::Manual);
        card->requestDelete();
        QVERIFY(waitUntil([&] { return screen->deleteDialog() != nullptr; }));
        screen->deleteDialog()->findChild<QPushButton *>("yes")->click();
        QVERIFY(waitUntil([] { return delay::pendingCount() == 1; }));
        QVERIFY(m_service->requestsTo("delete_customer").isEmpty());
        delay::firePending();
        QVERIFY(waitUntil([&] { return screen->model()->rowCount() == 1 && idle(); }));
        QVERIFY(!screen->model()->find("A"));
        QVERIFY(!m_service->records["customers"].contains("A"));
        QVERIFY(
            await(DBHelper::rawQuery("SELECT * FROM customers WHERE customerID = 'A'")).isEmpty());
        QVERIFY(!screen->findChild<QDialog *>("loadingDialog") ||
                !screen->findChild<QDialog *>("loadingDialog")->isVisible());
    }

    void failingDeleteKeepsTheTile()
    {
        seed(customerRows(2));
        auto screen = openList();
        await(DBHelper::rawQuery("DROP TABLE customers"));
        cardOf(*screen, "C000")->requestDelete();
        QVERIFY(waitUntil([&] { return screen->deleteDialog() != nullptr; }));
        screen->deleteDialog()->findChild<QPushButton *>("yes")->click();
        QVERIFY(waitUntil([] { return lastMessage() == "An error occurred"; }));
        QVERIFY(waitUntil(idle));
        QCOMPARE(screen->model()->rowCount(), 2);
        QVERIFY(!screen->isBusy());
    }

    void moneyChipsAndPlainText()
    {
        QVariantMap row = customerRow("A", kStore, "<b>Ann</b>");
        row["totalSpent"] = "1234567.5";
        row["debt"] = "";
        seed({row});
        auto screen = openList();
        CustomerItem *item = itemOf(*screen, "A");
        QCOMPARE(item->spentText(), "$1,234,567.50");
        QCOMPARE(item->debtText(), "- $0.00");
        auto *name = item->findChild<QLabel *>("customerName");
        QCOMPARE(name->text(), "<b>Ann</b>");
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // ---- the form ----

    void formMessages_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << "customerName"
                              << "Enter customer's name";
        QTest::newRow("mobile") << "mobile"
                                << "Enter telephone number";
        QTest::newRow("email") << "email"
                               << "Enter email address";
        QTest::newRow("address") << "address"
                                 << "Enter customer's address";
    }
    void formMessages()
    {
        QFETCH(QString, empty);
        QFETCH(QString, message);
        CustomerEditScreen form(*m_providers, recorder(), {{"type", 0}});
        form.show();
        for (const QString name : {"customerName", "mobile", "email", "address"}) {
            if (name != empty)
                form.findChild<QLineEdit *>(name)->setText("  "); // blanks pass
        }
        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QCOMPARE(form.findChild<QLabel *>(empty + "Error")->text(), message);
        QVERIFY(waitUntil(idle));
        QVERIFY(m_routes.isEmpty());
        QVERIFY(m_service->requestsTo("add_customer").isEmpty());
    }

    void addStoresMaleByDefault()
    {
        CustomerEditScreen form(*m_providers, recorder(), {{"type", 0}});
        form.show();
        QCOMPARE(form.findChild<QLabel *>("title")->text(), "Add Customer");
        QCOMPARE(form.findChild<QComboBox *>("gender")->currentText(), "Male");
        QTest::keyClicks(form.findChild<QLineEdit *>("customerName"), "<b>Ann</b>");
        QTest::keyClicks(form.findChild<QLineEdit *>("mobile"), "0801");
        QTest::keyClicks(form.findChild<QLineEdit *>("email"), "ann@x.test");
        QTest::keyClicks(form.findChild<QLineEdit *>("address"), "1 Road");
        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_routes.isEmpty(); }));
        QCOMPARE(m_routes.last().name, "/customers");
        const auto rows = await(DBHelper::rawQuery("SELECT * FROM customers"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("name"), QVariant("<b>Ann</b>"));
        QCOMPARE(rows.first().value("gender"), QVariant("Male"));
        QCOMPARE(rows.first().value("storeID"), QVariant(kStore));
        QCOMPARE(rows.first().value("employeeID"), QVariant("emp-1"));
        QCOMPARE(rows.first().value("debt"), QVariant("0"));
    }

    // The form edits the list's record, and sends the stored totals, not the
    // list's stale copies.
    void editKeepsTheStoredDebt()
    {
        seed({customerRow("A", kStore, "Ann")});
        const CustomerPtr listed =
            await(m_providers->customerProvider().fetchCacheCustomers(kStore)).first();
        // A payment since the list loaded.
        await(DBHelper::update("customers", {{"debt", "30"}}, "customerID = ?", {"A"}));
        CustomerEditScreen form(
            *m_providers, recorder(),
            {{"customer_id", "A"}, {"customer", QVariant::fromValue(listed)}, {"type", 1}});
        form.show();
        QCOMPARE(form.record(), listed);
        QCOMPARE(form.findChild<QLabel *>("title")->text(), "Edit Customer");
        QCOMPARE(form.submitButton()->text(), "Update customer");
        auto *name = form.findChild<QLineEdit *>("customerName");
        QCOMPARE(name->text(), "Ann");
        name->setText("Ann Lee");
        form.findChild<QComboBox *>("gender")->setCurrentText("Male");
        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_routes.isEmpty(); }));
        QCOMPARE(m_routes.last().name, "/customers");
        QCOMPARE(listed->name, QStringLiteral("Ann Lee"));
        const QVariantMap row = await(DBHelper::rawQuery("SELECT * FROM customers")).first();
        QCOMPARE(row.value("name"), QVariant("Ann Lee"));
        QCOMPARE(row.value("gender"), QVariant("Male"));
        QCOMPARE(row.value("debt"), QVariant("30"));
        const auto sent = m_service->requestsTo("update_customer");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("debt"), QVariant("30"));
        QCOMPARE(sent.first().form.value("totalSpent"), QVariant("1500.0"));
    }

    void backRules()
    {
        CustomerEditScreen form(*m_providers, recorder(), {{"type", 0}});
        form.show();
        form.onBackPressed();
        QCOMPARE(m_routes.last().name, "/");
        QTest::mouseClick(form.findChild<QWidget *>("back"), Qt::LeftButton);
        QCOMPARE(m_routes.last().name, "/customers");

        // A submission that fails: the form stays, and back leads to the list.
        await(DBHelper::rawQuery("DROP TABLE customers"));
        for (const QString name : {"customerName", "mobile", "email", "address"})
            form.findChild<QLineEdit *>(name)->setText("x");
        m_routes.clear();
        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([] { return lastMessage() == "An error occurred"; }));
        QVERIFY(waitUntil(idle));
        QVERIFY(m_routes.isEmpty());
        QVERIFY(form.submitButton()->isEnabled());
        QCOMPARE(form.submitButton()->text(), "Add customer");
        form.onBackPressed();
        QCOMPARE(m_routes.last().name, "/customers");
    }
};

VANTRO_TEST_MAIN(TestCustomerScreens)
#include "test_customer_screens.moc"
