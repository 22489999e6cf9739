// The Enter key, as a keyboard user meets it: in a field it does that
// field's own action or nothing (never a dialog's default button, never a
// payment not asked for); on a focused button it presses the button, on every
// screen as in dialogs; and the date dialog returns the day it highlights,
// however the day was picked.
#include "app_fixture.h"
#include "await.h"
#include "customer_fixture.h"
#include "product_fixture.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/home.h"
#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "views/backup/item/backup_tile.h"
#include "views/backup/screen/backup_screen.h"
#include "views/components/record_grid_view.h"
#include "views/components/sidebar_entry.h"
#include "views/components/sidebar_menu.h"
#include "views/customers/screen/customers_screen.h"
#include "views/invoice/screen/invoice_delete_dialog.h"
#include "views/invoice/screen/invoice_edit_screen.h"
#include "views/pos/item/customer_picker_item.h"
#include "views/pos/item/product_sell_button.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/purchases/item/purchase_line_card.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/confirm_dialog.h"
#include "widget/date_picker_dialog.h"
#include "widget/swipe_to_delete_card.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using vantro_test::AppFixture;
using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::waitUntil;

namespace {

// Shows the widget as an active window, ready for the keyboard.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Focuses the widget, types the text (over what was there) and presses Enter.
void typeAndEnter(QWidget *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return field->hasFocus(); }));
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Every press of a button of the window, by object name.
class Presses
{
public:
    explicit Presses(QWidget *window)
    {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            QObject::connect(button, &QAbstractButton::clicked, &m_context,
                             [this, button] { names << button->objectName(); });
        }
    }
    QStringList names;

private:
    QObject m_context;
};

QList<QVariantMap> invoices()
{
    return await(DBHelper::rawQuery("SELECT totalPaid, balanceLeft FROM invoices"));
}

} // namespace

class TestEnterKey : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f{QStringLiteral("$")};
    bool m_started = false;

    void startScreens()
    {
        f.start(this);
        m_started = true;
    }

    // The point of sale's payment dialog over a cart of one Cola at 10.00,
    // for a store whose customers are: "one" (Ada, owing 5 of 1500 spent),
    // "none", or "held" (Ada, but the service holds the list's reply).
    FinalSaleCheck *openPayment(QWidget &host, const QString &customers = "one")
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedProduct(f.service,
                                 vantro_test::productRow("cola", "c1", "Cola", "9", "10"));
        if (customers != "none") {
            const QList<QVariantMap> people{vantro_test::customerRow("C1", kProductStore, "Ada")};
            vantro_test::seedServiceCustomers(*f.service, people);
            vantro_test::seedLocalCustomers(people);
        }
        if (customers == "held")
            f.service->setMode(ServiceDouble::Mode::Hold, "select_store_customers");
        auto cola = std::make_shared<ProductSchema>(
            ProductSchema::fromMap(vantro_test::localProduct("cola")));
        f.providers->productProvider().addToCart(1, cola);
        auto *bar = new ProductSellButton(*f.providers, &host);
        showActive(host);
        QTest::mouseClick(bar->sellButton(), Qt::LeftButton);
        FinalSaleCheck *check = bar->finalCheck();
        if (!check || !QTest::qWaitForWindowActive(check))
            return nullptr;
        const bool ready = customers == "held"
                               ? waitUntil([&] { return f.service->heldCount() == 1; })
                               : waitUntil([&] { return check->picker()->isLoaded(); });
        return ready ? check : nullptr;
    }

    // The purchase form with one line (no supplier chosen yet).
    std::unique_ptr<PurchaseEditScreen> openPurchase()
    {
        vantro_test::seedProduct(f.service, vantro_test::productRow("p1", "c1", "Rice", "7", "9"));
        auto form = std::make_unique<PurchaseEditScreen>(*f.providers, f.recorder(), QVariantMap());
        form->resize(1000, 900);
        showActive(*form);
        auto *products = form->findChild<QComboBox *>("productList");
        const bool listed = waitUntil([&] {
            products = form->findChild<QComboBox *>("productList");
            return products && products->isVisible() && products->count() == 1;
        });
        if (!listed)
            return nullptr;
        products->setFocus();
        QTest::keyClick(products, Qt::Key_Down);
        if (!waitUntil([&] { return form->cardOf("p1") && form->cardOf("p1")->isVisible(); }))
            return nullptr;
        return form;
    }

private slots:
    void init()
    {
        delay::setMode(delay::Mode::Immediate);
        vantro_test::resetData();
    }
    void cleanup()
    {
        if (m_started) {
            QVERIFY(vantro_test::waitForLoadsToEnd());
            f.stop();
            m_started = false;
        }
        delay::setMode(delay::Mode::Real);
    }

    // --- Enter in a field ---

    // The payment dialog of a 10.00 sale: Enter in "Part Payment" pays the
    // part typed, as "Add" does; with nothing or no number typed, or on the
    // customer list, it records nothing and the dialog stays. It is never
    // "FULLY PAID", the dialog's default button. Each row ends by paying 4
    // with Enter: one sale, 4 paid, 6 owed, whatever Enter did before.
    void paymentDialog_data()
    {
        QTest::addColumn<QString>("customers");
        QTest::addColumn<QString>("field"); // "opened": wherever the dialog put the keyboard
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // null: the sale is recorded at once
        QTest::newRow("part typed") << "one"
                                    << "part"
                                    << "4" << QString();
        QTest::newRow("nothing typed") << "one"
                                       << "part"
                                       << ""
                                       << "Enter amount the customer paid";
        QTest::newRow("not a number") << "one"
                                      << "part"
                                      << "four"
                                      << "Enter a valid amount";
        QTest::newRow("comma for a point")
            << "one"
            << "part"
            << "4,5"
            << "Use a dot for decimals and commas only between thousands, as in 1,234.50";
        QTest::newRow("beyond any sum") << "one"
                                        << "part"
                                        << "1e20"
                                        << "Enter a valid amount";
        QTest::newRow("customer list") << "one"
                                       << "customer"
                                       << ""
                                       << "";
        QTest::newRow("as opened, customers listed") << "one"
                                                     << "opened"
                                                     << ""
                                                     << "";
        QTest::newRow("as opened, no customers") << "none"
                                                 << "opened"
                                                 << ""
                                                 << "Enter amount the customer paid";
        QTest::newRow("as opened, list loading") << "held"
                                                 << "opened"
                                                 << ""
                                                 << "Enter amount the customer paid";
        QTest::newRow("named customer, part typed") << "one"
                                                    << "named"
                                                    << "4" << QString();
    }
    void paymentDialog()
    {
        QFETCH(QString, customers);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        startScreens();
        QWidget host;
        host.resize(800, 600);
        QPointer<FinalSaleCheck> check = openPayment(host, customers);
        QVERIFY(check);
        Presses presses(check);
        if (field == "opened") {
            // The keyboard starts on the customer, or on "Part Payment" while
            // there is none to pick; never on a button that records the sale.
            QWidget *opened = QApplication::focusWidget();
            QWidget *expected = customers == "one"
                                    ? static_cast<QWidget *>(check->picker()->dropDown())
                                    : check->partField();
            QCOMPARE(opened, expected);
            // Nor does any button answer Enter for the dialog.
            for (QPushButton *button : check->findChildren<QPushButton *>())
                QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
            QTest::keyClick(opened, Qt::Key_Return);
        } else if (field == "named") {
            auto *dropDown = check->picker()->dropDown();
            dropDown->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return dropDown->hasFocus(); }));
            QTest::keyClick(dropDown, Qt::Key_Down);
            QVERIFY(check->chosenCustomer());
            QCOMPARE(check->chosenCustomer()->name.value_or(QString()), QString("Ada"));
            typeAndEnter(check->partField(), typed);
        } else {
            QWidget *target = field == "part" ? static_cast<QWidget *>(check->partField())
                                              : check->picker()->dropDown();
            typeAndEnter(target, typed);
        }
        QCOMPARE(presses.names, QStringList());
        if (!message.isNull()) {
            // Nothing recorded: the dialog stays with the field's message.
            QVERIFY(check && check->isVisible());
            QVERIFY(!pos::SaleState::of(f.providers->productProvider()).isRecording());
            QCOMPARE(invoices().size(), 0);
            QCOMPARE(check->messageLabel()->isVisible(), !message.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(check->messageLabel()->text(), message);
            if (customers == "held") {
                // The list arriving leaves the keyboard in a field typed in.
                QTest::keyClicks(check->partField(), "4");
                f.service->resetMode();
                QCOMPARE(f.service->releaseHeld(), 1);
                QVERIFY(waitUntil([&] { return check->picker()->isLoaded(); }));
                QVERIFY(check->partField()->hasFocus());
                QCOMPARE(check->picker()->dropDown()->count(), 1);
            }
            typeAndEnter(check->partField(), "4");
            QCOMPARE(presses.names, QStringList());
        }
        QVERIFY(waitUntil([&] {
            return invoices().size() == 1 &&
                   !pos::SaleState::of(f.providers->productProvider()).isRecording();
        }));
        const auto rows = invoices();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("totalPaid").toString(), QString("4.0"));
        QCOMPARE(rows.first().value("balanceLeft").toString(), QString("6.0"));
        QVERIFY(!check || !check->isVisible());
        if (field == "named") {
            // The 6.00 left unpaid is Ada's debt; the 10.00 is her spending.
            QList<QVariantMap> ada;
            QVERIFY(waitUntil([&] {
                ada = await(DBHelper::rawQuery(
                    "SELECT debt, totalSpent FROM customers WHERE customerID = 'C1'"));
                return ada.size() == 1 && ada.first().value("debt").toDouble() == 11.0;
            }));
            QCOMPARE(ada.first().value("totalSpent").toDouble(), 1510.0);
        }
    }

    // The forms around money: Enter in a field submits only where that is
    // the field's action, and text the field refuses submits nothing; no
    // button of the form is pressed on the way.
    void moneyFields_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("later payment, not a number") << "later payment";
        QTest::newRow("purchase, amount paid") << "purchase";
    }
    void moneyFields()
    {
        QFETCH(QString, form);
        startScreens();
        std::unique_ptr<Screen> screen;
        if (form == "later payment") {
            InvoicePtr sale =
                vantro_test::oneLineSale(kProductStore, kProductStore, "p1", "Tea", "10", "5", "2");
            sale->balanceLeft = Money::fromInt(20);
            screen = std::make_unique<InvoiceEditScreen>(
                *f.providers, f.recorder(), QVariantMap{{"invoice", QVariant::fromValue(sale)}});
            screen->resize(1000, 900);
            showActive(*screen);
            Presses presses(screen.get());
            typeAndEnter(screen->findChild<QLineEdit *>("newPayment"), "abc");
            QCOMPARE(presses.names, QStringList());
            QCOMPARE(screen->findChild<QLabel *>("newPaymentError")->text(),
                     QString("Enter a valid amount"));
        } else {
            auto purchase = openPurchase();
            QVERIFY(purchase);
            Presses presses(purchase.get());
            // Enter in the line's amount paid is no submission: a submission
            // would say at once that no supplier was chosen.
            auto *paid = purchase->cardOf("p1")->findChild<QLineEdit *>("amountPaid");
            QVERIFY(paid);
            typeAndEnter(paid, "20");
            QCOMPARE(presses.names, QStringList());
            QCOMPARE(vantro_test::messages(), QStringList());
            QCOMPARE(paid->text(), QString("20"));
            screen = std::move(purchase);
        }
        QVERIFY(!screen->isBusy());
        QCOMPARE(f.switched.count, 0);
    }

    // --- Enter on a focused button ---

    // Enter presses the focused button, as Space does: on the entry screen,
    // in the side bar (the Light/Dark switch too), on a form's save button
    // and in a question.
    void buttonsOfTheWindow()
    {
        vantro_test::resetData();
        AppFixture app;
        QVERIFY(app.waitForState(Home::State::Entry));
        showActive(app.window());
        auto press = [&](const QString &name) {
            auto *button = app.find<QAbstractButton>(name);
            QVERIFY2(button, qPrintable(name));
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return button->hasFocus(); }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        press("createStoreButton");
        QVERIFY(waitUntil([&] { return app.pages().depth() == 2; }));
        QCOMPARE(app.pages().pageNames().last(), QString("store_registration_form"));
        app.pages().pop();

        app.setStore(kProductStore, "Corner Shop");
        QVERIFY(app.waitForState(Home::State::Shell));
        press("sideBar_categories");
        QVERIFY(waitUntil([&] { return app.home()->route() == "/category"; }));

        // A held key presses once, as Space does.
        auto *suppliers = app.find<QAbstractButton>("sideBar_suppliers");
        QSignalSpy pressed(suppliers, &QAbstractButton::clicked);
        press("sideBar_suppliers");
        QVERIFY(suppliers->hasFocus());
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(suppliers, &held);
        QCOMPARE(pressed.count(), 1);
        QVERIFY(waitUntil([&] { return app.home()->route() == "/suppliers"; }));

        // The Light/Dark switch switches on Enter, as on Space.
        const bool dark = app.providers().themeProvider().getMode();
        press("themeSwitch");
        QVERIFY(waitUntil([&] { return app.providers().themeProvider().getMode() != dark; }));
        QCOMPARE(app.find<QAbstractButton>("themeSwitch")->isChecked(), !dark);
    }

    void saveButtonOfAForm()
    {
        startScreens();
        ProductEditScreen form(*f.providers, f.recorder(), {{"page", "product"}});
        form.resize(1000, 900);
        showActive(form);
        auto *save = form.findChild<QPushButton *>("saveProductButton");
        QVERIFY(save);
        save->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return save->hasFocus(); }));
        QTest::keyClick(save, Qt::Key_Return);
        // Pressed: the empty form says what it misses.
        QVERIFY(waitUntil([&] { return vantro_test::messages().contains("Pick a unit"); }));
    }

    // The questions before a deletion: Enter presses the focused answer, and
    // where the keyboard is as a question opens it answers "NO". The order
    // status questions are asked the same way in test_order_actions.
    void question_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("focus"); // the answer focused first; empty: as opened
        QTest::addColumn<bool>("answer");
        for (const QString question : {"question", "delete question", "invoice delete"}) {
            const QByteArray name = question.toUtf8();
            QTest::newRow(name + ", as opened") << question << "" << false;
            QTest::newRow(name + ", on YES") << question << "YES" << true;
            QTest::newRow(name + ", on NO") << question << "NO" << false;
        }
        QTest::newRow("customer delete, as opened") << "customer delete"
                                                    << "" << false;
        QTest::newRow("customer delete, on YES") << "customer delete"
                                                 << "YES" << true;
    }
    void question()
    {
        QFETCH(QString, question);
        QFETCH(QString, focus);
        QFETCH(bool, answer);
        QWidget host;
        host.resize(800, 600);
        ThemeProvider theme;
        std::optional<QCoro::Task<bool>> asked;
        std::unique_ptr<CustomersScreen> customers;
        QPointer<QDialog> dialog;
        if (question == "customer delete") {
            startScreens();
            const QList<QVariantMap> people{vantro_test::customerRow("C1", kProductStore, "Ada")};
            vantro_test::seedServiceCustomers(*f.service, people);
            customers = std::make_unique<CustomersScreen>(*f.providers, f.recorder());
            customers->resize(1000, 800);
            showActive(*customers);
            QVERIFY(waitUntil([&] { return customers->model()->find("C1") != nullptr; }));
            auto *card = qobject_cast<SwipeToDeleteCard *>(
                customers->grid()->cardFor(customers->model()->indexOf("C1")));
            QVERIFY(card);
            card->requestDelete();
            QVERIFY(waitUntil([&] { return customers->deleteDialog() != nullptr; }));
            dialog = customers->deleteDialog();
        } else {
            showActive(host);
            if (question == "question") {
                asked = confirm_dialog::ask(&host, theme, "Delete Tea?");
            } else if (question == "delete question") {
                asked = ConfirmDeleteDialog::ask(&host, theme, "Delete Tea?");
            } else {
                InvoiceSchema invoice;
                invoice.genInvoiceID = QStringLiteral("INV-1");
                dialog = new InvoiceDeleteDialog(&host, theme.getTheme(), invoice);
                dialog->open();
            }
            QVERIFY(waitUntil([&] {
                if (!dialog)
                    dialog = host.findChild<QDialog *>();
                return dialog != nullptr;
            }));
        }
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        QVERIFY(waitUntil([&] { return dialog->isActiveWindow(); }));
        if (!focus.isEmpty()) {
            QPushButton *button = nullptr;
            for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
                if (candidate->text() == focus)
                    button = candidate;
            }
            QVERIFY(button);
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return button->hasFocus(); }));
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget *>(dialog),
                        Qt::Key_Return);
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        QCOMPARE(finished.first().first().toInt() == QDialog::Accepted, answer);
        if (asked)
            QCOMPARE(await(std::move(*asked)), answer);
        if (customers) {
            // A "YES" goes on to delete; wait until it has, so that nothing is left running.
            QVERIFY(
                waitUntil([&] { return (customers->model()->find("C1") == nullptr) == answer; }));
            QVERIFY(vantro_test::waitForLoadsToEnd());
        }
    }

    // The backup screen has no field: Enter where the keyboard is as it
    // opens, or on a backup, never starts a restore.
    void backupScreen()
    {
        startScreens();
        int picks = 0;
        BackupTile::setFilePicker([&picks](QWidget *) -> QCoro::Task<std::optional<QString>> {
            ++picks;
            co_return std::nullopt;
        });
        auto screen = std::make_unique<BackupScreen>(*f.providers, f.recorder());
        screen->resize(1000, 800);
        showActive(*screen);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget *>(screen.get()),
                        Qt::Key_Return);
        // The restore chip itself, focused, is its own action: it asks for the file.
        auto *restore = screen->findChild<QPushButton *>("restoreChip");
        QVERIFY(restore);
        QCOMPARE(picks, 0);
        restore->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return restore->hasFocus(); }));
        QTest::keyClick(restore, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return picks == 1; }));
        QVERIFY(vantro_test::waitForLoadsToEnd());
        BackupTile::setFilePicker({});
    }

    // --- the date dialog ---

    // The day a cell shows is the day returned, picked with the pointer,
    // the keyboard, a screen reader's Toggle on the day cell, or a selection
    // of the day table; a pick that is no day of the range changes nothing.
    void datePicked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QDate>("returned");
        const QDate end(2024, 12, 31);
        const QDate day(2024, 5, 20);
        const QDate opened(2024, 5, 15);
        QTest::newRow("pointer, OK") << "pointer" << end << false << day;
        QTest::newRow("keyboard, Enter") << "keyboard" << end << true << day;
        QTest::newRow("cell toggle, OK") << "toggle" << end << false << day;
        QTest::newRow("cell toggle, Enter") << "toggle" << end << true << day;
        QTest::newRow("table selection, OK") << "selection" << end << false << day;
        QTest::newRow("toggle past the last day")
            << "toggle" << QDate(2024, 5, 17) << false << opened;
        QTest::newRow("toggle on a week-day name") << "weekday" << end << true << opened;
    }
    void datePicked()
    {
        QFETCH(QString, how);
        QFETCH(QDate, last);
        QFETCH(bool, byEnter);
        QFETCH(QDate, returned);
        QWidget host;
        host.resize(800, 700);
        showActive(host);
        DatePickerDialog dialog(QDate(2024, 5, 15), QDate(2024, 1, 1), last, &host,
                                ThemeData::lightTheme());
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *days = dialog.calendar()->findChild<QTableView *>();
        QVERIFY(days);
        QVERIFY2(waitUntil([&] { return days->hasFocus(); }),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                        : "nothing"));
        // The cell showing the 20th (the only one in May's six weeks), and a week-day name.
        QModelIndex twentieth;
        for (int row = 1; row < days->model()->rowCount(); ++row) {
            for (int column = 0; column < days->model()->columnCount(); ++column) {
                const QModelIndex cell = days->model()->index(row, column);
                if (days->model()->data(cell).toInt() == 20)
                    twentieth = cell;
            }
        }
        QVERIFY(twentieth.isValid());
        const QModelIndex target = how == "weekday" ? days->model()->index(0, 2) : twentieth;

        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(days);
        QVERIFY(table && table->tableInterface());
        if (how == "pointer") {
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                              days->visualRect(target).center());
        } else if (how == "keyboard") {
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(days, Qt::Key_Right);
        } else if (how == "selection") {
            days->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
        } else {
            QAccessibleInterface *cell =
                table->tableInterface()->cellAt(target.row(), target.column());
            QVERIFY(cell && cell->actionInterface());
            QVERIFY(cell->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::toggleAction()));
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        // What a screen reader hears as picked is the day that comes back.
        const QList<QAccessibleInterface *> picked = table->tableInterface()->selectedCells();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first()->text(QAccessible::Name), QString::number(returned.day()));

        QSignalSpy accepted(&dialog, &QDialog::accepted);
        if (byEnter) {
            QVERIFY(days->hasFocus());
            QTest::keyClick(days, Qt::Key_Return);
        } else {
            QTest::mouseClick(dialog.findChild<QPushButton *>("datePickerOk"), Qt::LeftButton);
        }
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.selectedDate(), returned);
    }
};

VANTRO_TEST_MAIN(TestEnterKey)
#include "test_enter_key.moc"
