/*
 * Drives the order action bar (OrderActionWidgetOne) against a service double. Each test seeds one
 * order record, reads it back through the order provider and builds the bar in a shown host
 * widget, then clicks or keys its dispatch, delivery, payment and cancel buttons. The checks cover
 * the label and look each flag gives, that a step changes only when the service accepts it, the
 * confirmation questions for payment and cancellation, the route the bar reports afterwards, where
 * keyboard focus lands, and refusals for an employee without invoice permission. init builds fresh
 * providers and a fresh service for each test, and cleanup tears them down in dependency order.
 */
#include "app_fixture.h"
#include "await.h"
#include "edge_check.h"
#include "employee_fixture.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "constants/theme_style.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/order_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/settings.h"
#include "models/employee_model.h"
#include "views/invoice/item/order_action_widget_one.h"
#include "widget/truthy_snackbar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using vantro_test::await;

namespace {

// Store ID shared by the service double, the settings and the store provider, so the bar's
// requests and the provider's reads match the seeded record.
const QString kStore = QStringLiteral("st7-store");
// The tint a done step's button carries. look() returns it when the button has no control kind.
const QString kGreen = QStringLiteral("#4caf50");
// A step still to do is a working button of the secondary kind.
const QString kOpen = QStringLiteral("secondary");
// Object names in the order the tests index them. The first three are the status steps that
// labelsAndColours compares in its loop; the fourth is the cancel button, which that loop skips
// and checks only for visibility.
const QStringList kButtons{"dispatchButton", "deliveryButton", "paymentButton",
                           "cancelOrderButton"};

// Builds the raw order as the service stores it. Each flag is passed through as an int, so tests
// can seed 0, 1, -1 or 2 and see how the bar reads each. The customer name holds markup so the
// questions can be checked to show it as plain text.
QVariantMap orderObject(int dispatched, int delivered, int paid)
{
    return {{"invoiceID", "ord-1"},
            {"amount", "27.5"},
            {"dispatched", dispatched},
            {"delivered", delivered},
            {"paid", paid},
            {"store", QVariantMap{{"storeID", kStore}}},
            {"customer", QVariantMap{{"name", "Ada <b>Obi</b>"}}}};
}

// How a status button shows its step: its green when done, else its kind.
QString look(const QPushButton *button)
{
    // An open step carries a kind such as kOpen in "control"; a done step leaves it empty and
    // carries its colour in "tint". One string can therefore be compared against either
    // expectation.
    const QString kind = button->property("control").toString();
    return kind.isEmpty() ? button->property("tint").toString() : kind;
}

QString lastError()
{
    // Only the newest snackbar message counts, and only when it is not an ok message. An empty
    // list or a final success yields an empty string, which tests compare against to mean that no
    // error was shown.
    const auto messages = truthy_snackbar::lastMessages();
    return messages.isEmpty() || messages.last().ok ? QString() : messages.last().text;
}

} // namespace

// Each test slot gets a fresh service double and providers from init and a fresh bar from open().
// m_routes collects every route the bar asks to go to, so a test can tell whether the bar left the
// page.
class TestOrderActions : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host through its Qt parent, so it goes when m_host is reset.
    OrderActionWidgetOne *m_bar = nullptr;
    // The provider's own record the bar was built with. Tests read its flags to see whether a
    // change was applied locally.
    OrderPtr m_order;
    QStringList m_routes;

    // The order as the list reads it, in a bar on a shown page.
    void open(const QVariantMap &object)
    {
        // Inserting under the same ID replaces any earlier seed. Reading through selectAllOrders
        // gives the bar the same parsed record type the order list uses, rather than one built
        // from the map.
        m_service->records["orders"].insert("ord-1", object);
        m_order = await(m_providers->orderProvider().selectAllOrders(kStore)).first();
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 300);
        m_bar = new OrderActionWidgetOne(
            *m_providers, m_order,
            [this](const QString &route, const QVariantMap &) { m_routes.append(route); },
            m_host.get());
        m_host->show();
        // The setup reads are dropped from the log, so later checks on requests see only what the
        // bar sent.
        m_service->clearLog();
    }
    QPushButton *button(const QString &name) { return m_bar->findChild<QPushButton *>(name); }
    // Null whenever no question is open; tests poll it to see a dialog appear or close.
    QDialog *dialog() { return m_bar->openDialog(); }
    void clickAndWaitForIdle(const QString &name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        // Busy spans the whole request. Waiting on it, rather than on a fixed delay, lets the
        // checks that follow see the final labels.
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isBusy(), 10000);
    }
    void waitForDialog() { QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), 5000); }

private slots:
    void init()
    {
        // A new double for each test, so records, modes and the request log never carry over
        // between tests.
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, kStore); // the owner
        m_providers = std::make_unique<Providers>();
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        // The bar and the order provider take the store from here.
        m_providers->storeProvider().store = store;
        m_routes.clear();
        // Clearing the messages makes lastError() start empty.
        truthy_snackbar::clearMessages();
    }
    void cleanup()
    {
        // Any open question is deleted first, while the bar that opened it still exists.
        if (dialog())
            delete dialog();
        // The host, and the bar with it, goes before the providers the bar was built on, and the
        // service goes last.
        m_host.reset();
        m_providers.reset();
        delete m_service;
        m_service = nullptr;
    }

    // Each row gives the three flags and the expected text and look for each step. A step reads as
    // done for any non-zero value, so paid -1 already shows "Reverse Payment". Of these rows, only
    // the one with paid -1 expects the cancel button to be visible.
    void labelsAndColours_data()
    {
        QTest::addColumn<int>("dispatched");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QStringList>("labels"); // dispatch, delivery, payment
        QTest::addColumn<QStringList>("tints");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("nothing done")
            << 0 << 0 << 0 << QStringList{"Mark as Dispatched", "Mark as Delivered", "Mark as Paid"}
            << QStringList{kOpen, kOpen, kOpen} << false;
        QTest::newRow("dispatched")
            << 1 << 0 << 0 << QStringList{"Reverse Dispatch", "Mark as Delivered", "Mark as Paid"}
            << QStringList{kGreen, kOpen, kOpen} << false;
        QTest::newRow("all done") << 1 << 1 << 1
                                  << QStringList{"Reverse Dispatch", "Reverse Delivery",
                                                 "Reverse Payment"}
                                  << QStringList{kGreen, kGreen, kGreen} << false;
        QTest::newRow("payment open: cancellable")
            << 0 << 1 << -1
            << QStringList{"Mark as Dispatched", "Reverse Delivery", "Reverse Payment"}
            << QStringList{kOpen, kGreen, kGreen} << true;
        QTest::newRow("any non-zero flag counts as set")
            << 2 << 0 << 0 << QStringList{"Reverse Dispatch", "Mark as Delivered", "Mark as Paid"}
            << QStringList{kGreen, kOpen, kOpen} << false;
    }
    void labelsAndColours()
    {
        QFETCH(int, dispatched);
        QFETCH(int, delivered);
        QFETCH(int, paid);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, tints);
        QFETCH(bool, cancel);
        open(orderObject(dispatched, delivered, paid));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(button(kButtons[i])->text(), labels[i]);
            // The accessible name has to track the label, so that assistive tools announce the
            // same step the button shows.
            QCOMPARE(button(kButtons[i])->accessibleName(), labels[i]);
            QCOMPARE(look(button(kButtons[i])), tints[i]);
        }
        QCOMPARE(button("cancelOrderButton")->isVisible(), cancel);
    }

    void dispatchShowsOnlyWhatTheServiceTook()
    {
        open(orderObject(0, 0, 0));
        // Refused: the label stays and the service's message shows.
        m_service->records["orders"].remove("ord-1");
        QTest::mouseClick(button("dispatchButton"), Qt::LeftButton);
        // Checked at once after the click: every button, not just the one pressed, shows the wait
        // text and is disabled while the request is out.
        for (const QString &name : kButtons) {
            QCOMPARE(button(name)->text(), QString("Please wait..."));
            QVERIFY(!button(name)->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isBusy(), 10000);
        QCOMPARE(lastError(), QString("Order not found"));
        QCOMPARE(button("dispatchButton")->text(), QString("Mark as Dispatched"));
        // A refused change leaves the local record's flag as it was.
        QCOMPARE(m_order->dispatched, 0);

        // Taken: the shared record and the label change.
        m_service->records["orders"].insert("ord-1", orderObject(0, 0, 0));
        clickAndWaitForIdle("dispatchButton");
        QCOMPARE(m_order->dispatched, 1);
        QCOMPARE(button("dispatchButton")->text(), QString("Reverse Dispatch"));
        QCOMPARE(look(button("dispatchButton")), kGreen);
        // The form carries the new value as the string "1", the value the step moves to.
        const auto sent = m_service->requestsTo("order/dispatched");
        QCOMPARE(sent.last().form.value("dispatched"), QVariant("1"));

        // Unreachable: the reversal is not shown.
        qunsetenv("VANTRO_SERVICE_URL");
        clickAndWaitForIdle("dispatchButton");
        QCOMPARE(lastError(), QString("Network does not exist"));
        QCOMPARE(m_order->dispatched, 1);
        QCOMPARE(button("dispatchButton")->text(), QString("Reverse Dispatch"));
    }

    // Space on a step by keyboard: while its request runs every button is
    // disabled, and the row holds the focus; then the same button has it,
    // telling its new step. The focus went on down the page (to "Cancel
    // Order", then out of the bar), and the next Enter left the page.
    void statusActionKeepsTheFocus()
    {
        // paid -1 makes "Cancel Order" visible, so it is part of the focus chain that the comment
        // above describes.
        open(orderObject(0, 0, -1));
        // Parented to the host, so it is destroyed with it.
        auto *back = new QPushButton("Back", m_host.get()); // the page's next stop
        back->move(0, 250);
        back->show();
        // The window must be active before setFocus gives real keyboard focus.
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QPushButton *dispatch = button("dispatchButton");
        dispatch->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(dispatch->hasFocus());
        // Hold parks the dispatch request, so the busy state can be inspected before any reply.
        m_service->setMode(ServiceDouble::Mode::Hold, "order/dispatched");
        QTest::keyClick(dispatch, Qt::Key_Space);
        // A held count of 1 shows the request reached the service and is waiting.
        QTRY_VERIFY_WITH_TIMEOUT(m_service->heldCount() == 1, 10000);
        QVERIFY(!dispatch->isEnabled());
        // The bar itself keeps the focus and announces the wait text while its buttons are
        // disabled, so the focus does not move on to the next enabled widget.
        QCOMPARE(QApplication::focusWidget(), m_bar);
        QCOMPARE(m_bar->accessibleName(), QString("Please wait..."));
        m_service->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isBusy(), 10000);
        QCOMPARE(dispatch->text(), QString("Reverse Dispatch"));
        QCOMPARE(QApplication::focusWidget(), dispatch);
    }

    // A done step's green button shows the keyboard focus, 3:1 apart from
    // its look without it, in light and dark: it showed no change at all.
    void doneStepShowsItsFocus_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void doneStepShowsItsFocus()
    {
        QFETCH(bool, dark);
        // The theme is set before open(), so the bar is styled in that mode from the start.
        m_providers->themeProvider().setMode(dark);
        open(orderObject(1, 1, 1));
        // The host is painted with the page colour so that the focus contrast is measured against
        // the real background.
        theme_style::setBackground(m_host.get(),
                                   theme_style::pageColor(m_providers->themeProvider().getTheme()));
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        for (const QString name : {"dispatchButton", "deliveryButton", "paymentButton"}) {
            QPushButton *done = button(name);
            QCOMPARE(look(done), kGreen);
            done->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(done->hasFocus());
            // focusLook compares the focused button with its unfocused look; judged is false when
            // no comparison could be made.
            const vantro_test::FocusLook focus = vantro_test::focusLook(done);
            QVERIFY2(focus.judged, qPrintable(name));
            QVERIFY2(focus.contrast >= 3,
                     qPrintable(name + ": " + QString::number(focus.contrast)));
        }
    }

    // A step reversed on an order opened with it done looks open again: its
    // green stayed, and "Mark as Dispatched" looked done.
    void reversedStepLooksOpen()
    {
        // Dispatched is 1, so the button starts green and the click sends the reversal.
        open(orderObject(1, 0, 0));
        clickAndWaitForIdle("dispatchButton");
        QCOMPARE(button("dispatchButton")->text(), QString("Mark as Dispatched"));
        QCOMPARE(look(button("dispatchButton")), kOpen);
        // Checking the style sheet also catches green left over in the sheet after the tint
        // property has been reset.
        QVERIFY(!button("dispatchButton")->styleSheet().contains(kGreen));
    }

    void deliverySendsTheNewValue()
    {
        open(orderObject(0, 0, 0));
        // Delivery does not depend on dispatch: with nothing done, it can still be marked.
        clickAndWaitForIdle("deliveryButton");
        QCOMPARE(m_service->requestsTo("order/delivered").last().form.value("delivered"),
                 QVariant("1"));
        QCOMPARE(button("deliveryButton")->text(), QString("Reverse Delivery"));
        QCOMPARE(m_order->delivered, 1);
    }

    void confirmations_data()
    {
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("paidSent");
        // Payment question seeded unpaid: the form sends "1".
        QTest::newRow("payment") << 0 << "paymentButton"
                                 << "Mark order from Ada <b>Obi</b> as paid?"
                                 << "Order will be irreversibly marked as paid"
                                 << "order/paid"
                                 << "1";
        // With paid -1, the question and warning text are the same as for marking paid, but the
        // form carries "0".
        QTest::newRow("payment reversed") << -1 << "paymentButton"
                                          << "Mark order from Ada <b>Obi</b> as paid?"
                                          << "Order will be irreversibly marked as paid"
                                          << "order/paid"
                                          << "0";
        // paid -1 so the cancel button shows. The cancel request also carries a paid field,
        // expected as "1".
        QTest::newRow("cancel") << -1 << "cancelOrderButton"
                                << "Cancel order from Ada <b>Obi</b>?"
                                << "This will totally delete the order"
                                << "order/cancel"
                                << "1";
    }
    // "NO" sends nothing; "YES" sends and, once the service took it, returns to the list.
    void confirmations()
    {
        QFETCH(int, paid);
        QFETCH(QString, buttonName);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        QFETCH(QString, path);
        QFETCH(QString, paidSent);
        open(orderObject(0, 0, paid));

        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        waitForDialog();
        auto *heading = dialog()->findChild<QLabel *>("confirmTitle");
        QCOMPARE(heading->text(), title);
        // Plain text format makes the markup in the customer name show literally instead of being
        // rendered.
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(dialog()->findChild<QLabel *>("confirmWarning")->text(), warning);
        QTest::mouseClick(dialog()->findChild<QPushButton *>("confirmNoButton"), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QVERIFY(!m_bar->isBusy());
        // A request, had one been sent, has been answered by now.
        vantro_test::drainEvents();
        QVERIFY(vantro_test::waitForLoadsToEnd());
        // open() cleared the log, so any entry here would have come from the "NO" answer.
        QVERIFY(m_service->requests.isEmpty());
        // Enter where the keyboard is as the question opens answers "NO".
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        waitForDialog();
        // Waits until the dialog is active and something in it holds the focus, because Enter is
        // delivered to that widget.
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->isActiveWindow() && QApplication::focusWidget(), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!m_bar->isBusy());
        QTRY_VERIFY(!dialog());

        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        waitForDialog();
        // A placeholder invoice is added so that the last check can tell whether the provider's
        // new-invoice list was cleared.
        m_providers->invoiceProvider().newInvoices().append(std::make_shared<InvoiceSchema>());
        QTest::mouseClick(dialog()->findChild<QPushButton *>("confirmYesButton"), Qt::LeftButton);
        // Right after "YES", the bar's buttons show the wait text while the request is out.
        QCOMPARE(button("dispatchButton")->text(), QString("Please wait..."));
        QTRY_VERIFY_WITH_TIMEOUT(!m_routes.isEmpty(), 10000);
        // Exactly one navigation, to the order list, and only after the service took the change.
        QCOMPARE(m_routes, QStringList{"/order"});
        QVERIFY(!dialog());
        const auto sent = m_service->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("paid"), QVariant(paidSent));
        // A payment change clears the sales recorded since start.
        QCOMPARE(m_providers->invoiceProvider().newInvoices().isEmpty(), path == "order/paid");
    }

    void refusedPaymentStaysWithAMessage()
    {
        open(orderObject(0, 0, 0));
        // Refuse makes the double answer "order/paid" with "Refused".
        m_service->setMode(ServiceDouble::Mode::Refuse, "order/paid");
        QTest::mouseClick(button("paymentButton"), Qt::LeftButton);
        waitForDialog();
        QTest::mouseClick(dialog()->findChild<QPushButton *>("confirmYesButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isBusy() && !dialog(), 10000);
        // A refused change reports no route, so the page stays.
        QVERIFY(m_routes.isEmpty());
        QCOMPARE(lastError(), QString("Refused"));
        QCOMPARE(m_order->paid, 0);
        QCOMPARE(button("paymentButton")->text(), QString("Mark as Paid"));
    }

    // A question answered "YES" by keyboard whose request the service
    // refuses: the keys come back to the action that asked, not to the
    // page's next stop (its buttons, disabled under the question, passed the
    // window's focus on down the page).
    void refusedQuestionGivesTheFocusBack_data()
    {
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("path");
        QTest::newRow("payment") << 0 << "paymentButton"
                                 << "order/paid";
        QTest::newRow("cancellation") << -1 << "cancelOrderButton"
                                      << "order/cancel";
    }
    void refusedQuestionGivesTheFocusBack()
    {
        QFETCH(int, paid);
        QFETCH(QString, buttonName);
        QFETCH(QString, path);
        open(orderObject(0, 0, paid));
        auto *back = new QPushButton("Back", m_host.get()); // the page's next stop
        back->move(0, 250);
        back->show();
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QPushButton *asking = button(buttonName);
        asking->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(asking->hasFocus());
        // Only the confirmed request is refused; the question still opens.
        m_service->setMode(ServiceDouble::Mode::Refuse, path);
        QTest::keyClick(asking, Qt::Key_Space);
        waitForDialog();
        auto *yes = dialog()->findChild<QPushButton *>("confirmYesButton");
        // "YES" is given tab focus and pressed with Space, so the whole answer comes from the
        // keyboard.
        yes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(yes, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isBusy() && !dialog(), 10000);
        QCOMPARE(lastError(), QString("Refused"));
        // The question's window took the activation, so the host is activated again before the
        // focus is checked.
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        // Polled, because the focus comes back through events after the dialog closes.
        QTRY_COMPARE(QApplication::focusWidget(), asking);
    }

    void employeeWithoutInvoicePermission_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("refusal");
        const QString edit = "You do not have permission to edit order";
        QTest::newRow("dispatch") << "dispatchButton" << edit;
        QTest::newRow("delivery") << "deliveryButton" << edit;
        QTest::newRow("payment") << "paymentButton" << edit;
        QTest::newRow("cancel") << "cancelOrderButton"
                                << "You do not have permission to cancel order";
    }
    void employeeWithoutInvoicePermission()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, refusal);
        qunsetenv("VANTRO_SERVICE_URL"); // the employee list comes from the local table
        // invoicePerm 0 and productPerm 1, so only invoice rights are withheld.
        vantro_test::storeEmployees({EmployeeSchema::fromMap(
            {{"employeeID", "e-1"}, {"storeID", kStore}, {"invoicePerm", 0}, {"productPerm", 1}})});
        // Loads the employee list into the provider, where the bar checks permissions before
        // asking anything.
        await(m_providers->employeeProvider().fetchSellers(kStore));
        // The signed-in user is now the employee, not the owner.
        settings::setValue(settings::kId, "e-1");
        // Called only after the local employee read, so that read is unaffected and the order read
        // in open() goes to the double.
        m_service->install();
        open(orderObject(0, 0, -1));

        // The refusal comes straight from the click: no question opens and nothing is sent.
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(lastError(), refusal, 5000);
        QVERIFY(!dialog());
        QVERIFY(!m_bar->isBusy());
        // A request, had one been sent, has been answered by now.
        vantro_test::drainEvents();
        QVERIFY(vantro_test::waitForLoadsToEnd());
        QVERIFY(m_service->requests.isEmpty());
    }
};

VANTRO_TEST_MAIN(TestOrderActions)
#include "test_order_actions.moc"
