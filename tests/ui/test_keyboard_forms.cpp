// Each feature's form filled in and saved by keyboard alone: focus moves only
// with Tab, text is typed on the focused widget, Enter in a field submits, and
// the record is then read back from the database file.
#include "await.h"
#include "prepared_image_chooser.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "screen_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "views/category/screen/category_edit_screen.h"
#include "views/components/dashboard_first_row.h"
#include "views/customers/screen/customer_edit_screen.h"
#include "views/employees/screen/employee_edit_screen.h"
#include "views/home/feedback.h"
#include "views/home/screen/dashboard.h"
#include "views/invoice/screen/invoice_edit_screen.h"
#include "views/product_unit/screen/unit_edit_screen.h"
#include "views/products/item/category_list.h"
#include "views/products/screen/product_edit_screen.h"
#include "views/purchases/item/purchase_line_card.h"
#include "views/purchases/screen/purchase_edit_screen.h"
#include "views/supplier/screen/supplier_edit_screen.h"
#include "widget/form_drop_down.h"
#include "widget/image_slot.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::waitUntil;

namespace {

QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<nothing>");
}

// Presses a key on whatever has the keyboard focus, as a person would.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the keyboard focus");
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// The window manager's part: the window, shown already, is active again.
void activate(QWidget &window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Shows the screen as a window of its own with the keyboard focus on it.
void showActive(QWidget &screen, QSize size = {1000, 900})
{
    screen.resize(size);
    screen.show();
    activate(screen);
}

// One stop of the Tab chain: the widget's name and what to type there (a null
// text types nothing, for drop-downs and buttons).
using Stop = QPair<QString, QString>;

// Puts the focus on the first stop, then walks the chain with Tab: each stop
// must take the focus in turn (the reading order) and gets its text typed.
// Ends with the focus back on `submitFrom` (by Shift+Tab), ready for Enter.
void tabThrough(QWidget &screen, const QList<Stop> &stops, const QString &submitFrom)
{
    auto *first = screen.findChild<QWidget *>(stops.first().first);
    QVERIFY2(first, qPrintable(stops.first().first));
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == first; }));
    int at = 0;
    for (int i = 0; i < stops.size(); ++i) {
        QCOMPARE(focusedName(), stops.at(i).first);
        if (!stops.at(i).second.isNull())
            QTest::keyClicks(QApplication::focusWidget(), stops.at(i).second);
        if (stops.at(i).first == submitFrom)
            at = i;
        if (i + 1 < stops.size())
            press(Qt::Key_Tab);
    }
    for (int i = stops.size() - 1; i > at; --i)
        press(Qt::Key_Backtab);
    QCOMPARE(focusedName(), submitFrom);
}

// Enter on the empty form's save: refused by its check, it gives the focus
// to the first field that failed, where it is heard and put right.
void refusedSaveFocuses(QWidget &screen, const QString &save, const QString &firstField)
{
    auto *button = screen.findChild<QWidget *>(save);
    QVERIFY2(button, qPrintable(save));
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return button->hasFocus(); }));
    press(Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return focusedName() == firstField; }),
             qPrintable("focus on " + focusedName()));
}

// Moves on with Tab; the name of where the focus lands.
QString tab()
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClick(target, Qt::Key_Tab);
    return focusedName();
}

QVariantMap onlyRow(const QString &sql, const QVariantList &args = {})
{
    const auto rows = await(DBHelper::rawQuery(sql, args));
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

} // namespace

class TestKeyboardForms : public QObject
{
    Q_OBJECT
    vantro_test::ScreenFixture f;

    // The stock form's choices: one supplier, one product.
    void seedStockForm()
    {
        vantro_test::seedSuppliers(f.service,
                                   {vantro_test::supplierRow("S1", "Acme", kProductStore)});
        vantro_test::seedProduct(f.service, vantro_test::productRow("p1", "c1", "Rice", "7", "9"));
    }

private slots:
    void init()
    {
        delay::setMode(delay::Mode::Immediate);
        // With every delay ending at once the dashboard's unread-count poll
        // would ask without pause.
        MessageCount::setInterval(std::chrono::milliseconds::zero());
        f.start(this);
    }
    void cleanup()
    {
        QVERIFY(vantro_test::waitForLoadsToEnd());
        f.stop();
        delay::setMode(delay::Mode::Real);
        MessageCount::setInterval(MessageCount::kInterval);
    }

    void category()
    {
        CategoryEditScreen form(*f.providers, f.recorder(), {{"page", "category"}});
        showActive(form);
        refusedSaveFocuses(form, "saveCategoryButton", "categoryNameField");
        tabThrough(form, {{"categoryNameField", "Snacks"}, {"saveCategoryButton", {}}},
                   "categoryNameField");
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/category"));
        QCOMPARE(onlyRow("SELECT * FROM categories").value("category"), QVariant("Snacks"));
    }

    void unit()
    {
        UnitEditScreen form(*f.providers, f.recorder(),
                            {{"product", QVariant::fromValue(std::make_shared<ProductSchema>())}});
        showActive(form);
        refusedSaveFocuses(form, "saveUnitButton", "unitNameField");
        tabThrough(form,
                   {{"unitNameField", "Box"},
                    {"unitDescriptionField", "Twelve bottles"},
                    {"unitStatusPicker", {}},
                    {"saveUnitButton", {}}},
                   "unitDescriptionField");
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] {
            return !await(DBHelper::rawQuery("SELECT * FROM units WHERE unit = 'Box'")).isEmpty();
        }));
        const QVariantMap row = onlyRow("SELECT * FROM units WHERE unit = 'Box'");
        QCOMPARE(row.value("description"), QVariant("Twelve bottles"));
    }

    void customer()
    {
        CustomerEditScreen form(*f.providers, f.recorder(), {{"type", 0}});
        showActive(form);
        refusedSaveFocuses(form, "submit", "customerName");
        tabThrough(form,
                   {{"customerName", "Ann Lee"},
                    {"mobile", "0801"},
                    {"email", "ann@shop.test"},
                    {"address", "1 Road"},
                    {"gender", {}},
                    {"submit", {}}},
                   "address");
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/customers"));
        const QVariantMap row = onlyRow("SELECT * FROM customers");
        QCOMPARE(row.value("name"), QVariant("Ann Lee"));
        QCOMPARE(row.value("mobile"), QVariant("0801"));
        QCOMPARE(row.value("email"), QVariant("ann@shop.test"));
        QCOMPARE(row.value("address"), QVariant("1 Road"));
        QCOMPARE(row.value("storeID"), QVariant(kProductStore));
    }

    void supplier()
    {
        SupplierEditScreen form(*f.providers, f.recorder(), {{"page", "supplier"}});
        showActive(form);
        refusedSaveFocuses(form, "submit", "supplierName");
        tabThrough(form,
                   {{"supplierName", "Acme"},
                    {"mobile", "0802"},
                    {"email", "sales@acme.test"},
                    {"address", "2 Street"},
                    {"submit", {}}},
                   "address");
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/suppliers"));
        const QVariantMap row = onlyRow("SELECT * FROM suppliers");
        QCOMPARE(row.value("supplier"), QVariant("Acme"));
        QCOMPARE(row.value("email"), QVariant("sales@acme.test"));
        QCOMPARE(row.value("storeID"), QVariant(kProductStore));
    }

    // A new employee: the gender drop-down and the password follow the
    // address in the Tab chain.
    void employee()
    {
        EmployeeEditScreen form(*f.providers, f.recorder(), {});
        showActive(form);
        refusedSaveFocuses(form, "submitButton", "employeeNameField");
        QCOMPARE(f.switched.count, 0);
        tabThrough(form,
                   {{"employeeNameField", "Eve New"},
                    {"mobileField", "0700"},
                    {"emailField", "eve@shop.test"},
                    {"addressField", "2 Road"},
                    {"genderField", {}},
                    {"passwordField", "eve secret"},
                    {"submitButton", {}}},
                   "passwordField");
        press(Qt::Key_Return);
        // The password's hash takes its memory and time on purpose: a good
        // while on a slow, busy machine.
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }, 60000));
        QCOMPARE(f.switched.route, QString("/employees"));
        const QVariantMap row = onlyRow("SELECT * FROM employees WHERE employee = 'Eve New'");
        QCOMPARE(row.value("email"), QVariant("eve@shop.test"));
        QCOMPARE(row.value("address"), QVariant("2 Road"));
        // The password is kept only in its hashed form.
        QVERIFY(!row.value("password").toString().isEmpty());
        QVERIFY(!row.value("password").toString().contains("eve secret"));
    }

    // "Update Due": Tab goes from the back arrow straight to the payment,
    // past the two shown values (no stops without a focus ring), and the
    // typing replaces the prefilled amount.
    void invoicePayment()
    {
        await(DBHelper::insert("customers", {{"customerID", "C1"},
                                             {"storeID", kProductStore},
                                             {"name", "Ada"},
                                             {"totalSpent", "2000"},
                                             {"debt", "1500"}}));
        await(DBHelper::insert("invoices", {{"invoiceID", "I1"},
                                            {"storeID", kProductStore},
                                            {"employeeID", kProductStore},
                                            {"genInvoiceID", "N1"},
                                            {"amount", "2000"},
                                            {"totalPaid", "500"},
                                            {"balanceLeft", "1500"},
                                            {"note", ""},
                                            {"customerName", "Ada"},
                                            {"customerID", "C1"},
                                            {"dateRecord", "2024-01-02"},
                                            {"createdAt", "2024-01-02 09:00"},
                                            {"seen", 0},
                                            {"paid", 0},
                                            {"delivered", 0},
                                            {"dispatched", 0}}));
        await(DBHelper::insert("invoice_products", {{"invoiceProductID", "I1-0"},
                                                    {"invoiceID", "I1"},
                                                    {"storeID", kProductStore},
                                                    {"productID", "P1"},
                                                    {"productName", "Tea"},
                                                    {"sellingPrice", "1000"},
                                                    {"costPrice", "500"},
                                                    {"tax", "0"},
                                                    {"categoryID", "c1"},
                                                    {"genInvoiceID", "N1"},
                                                    {"itemsSelected", "2"},
                                                    {"dateRecord", "2024-01-02"},
                                                    {"createdAt", "x"}}));
        // The list as read from the file while the service is out of reach.
        f.service->setMode(ServiceDouble::Mode::Refuse);
        const auto invoices = await(f.providers->invoiceProvider().fetchByLimit(kProductStore, 0));
        f.service->setMode(ServiceDouble::Mode::Normal);
        QCOMPARE(invoices.size(), 1);
        InvoiceEditScreen form(*f.providers, f.recorder(),
                               {{"invoice", QVariant::fromValue(invoices.first())}});
        showActive(form);
        tabThrough(form, {{"backButton", {}}, {"newPayment", "1000"}, {"updateInvoiceButton", {}}},
                   "newPayment");
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/invoice"));
        QCOMPARE(onlyRow("SELECT balanceLeft FROM invoices").value("balanceLeft").toDouble(),
                 500.0);
        QCOMPARE(onlyRow("SELECT debt FROM customers").value("debt").toDouble(), 500.0);
    }

    // The product form: the drop-downs are chosen with the arrow keys, the
    // date dialog and the picture slot are worked from the keyboard, and
    // Enter in the name saves.
    void product()
    {
        vantro_test::seedCategory(f.service, "c1", "Drinks");
        vantro_test::seedUnit(f.service, "u1", "Box");
        auto &chooser = vantro_test::PreparedImageChooser::install();
        chooser.answers = {vantro_test::writePicture("mine.png", Qt::red)};

        ProductEditScreen form(*f.providers, f.recorder(), {{"page", "product"}});
        showActive(form);
        QVERIFY(waitUntil([&] {
            return form.imagesLoaded() && form.unitDropDown()->count() == 1 &&
                   form.categoryList()->dropDown()->count() == 1;
        }));
        // Refused for want of a unit, the snack bar's pick has the focus.
        refusedSaveFocuses(form, "saveProductButton", "unitDropDown");
        tabThrough(form, {{"productName", "Cola"}, {"alertQuantity", "5"}}, "alertQuantity");
        QCOMPARE(tab(), QString("descriptionInputTab"));
        QCOMPARE(tab(), QString("descriptionPreviewTab"));
        QCOMPARE(tab(), QString("markdownHintsButton"));
        QCOMPARE(tab(), QString("descriptionField"));
        QTest::keyClicks(QApplication::focusWidget(), "Cold drink");
        // Tab leaves the description rather than typing a tab into it.
        QCOMPARE(tab(), QString("categoryDropDown"));
        QCOMPARE(form.product()->description.value_or(""), QString("Cold drink"));
        press(Qt::Key_Down);
        QCOMPARE(form.product()->categoryID.value_or(""), QString("c1"));
        // The row is built again with the choice; the focus stays on it.
        QCOMPARE(focusedName(), QString("categoryDropDown"));
        QVERIFY(waitUntil([&] { return form.categoryList()->addButton()->isVisible(); }));
        QCOMPARE(tab(), QString("categoryAddButton"));
        QCOMPARE(tab(), QString("unitDropDown"));
        press(Qt::Key_Down);
        QCOMPARE(form.product()->unit.value_or(""), QString("Box"));
        QCOMPARE(focusedName(), QString("unitDropDown"));
        QCOMPARE(tab(), QString("unitAddButton"));
        QCOMPARE(tab(), QString("expiryDateButton"));
        press(Qt::Key_Space);
        QPointer<QDialog> dates;
        QVERIFY(waitUntil([&] {
            if (!dates)
                dates = form.findChild<QDialog *>("expiryDateDialog");
            return dates && dates->isVisible() && dates->isAncestorOf(QApplication::focusWidget());
        }));
        for (int i = 0; i < 10 && !qobject_cast<QPushButton *>(QApplication::focusWidget()); ++i)
            press(Qt::Key_Tab);
        QCOMPARE(qobject_cast<QPushButton *>(QApplication::focusWidget())->text().remove('&'),
                 QString("OK"));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return form.product()->expiryDate.has_value(); }));
        // The offscreen platform has no window manager to hand the activation
        // back from the closed dialog: do its part.
        QVERIFY(waitUntil([&] { return !dates; }));
        showActive(form);
        QCOMPARE(focusedName(), QString("expiryDateButton"));
        QCOMPARE(tab(), QString("pickFromFileButton"));
        QVERIFY(form.slot(0)->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Space);
        QVERIFY(
            waitUntil([&] { return form.slotBytes(0).has_value() && form.slot(1)->isVisible(); }));
        QCOMPARE(focusedName(), QString("pickFromFileButton"));
        QCOMPARE(tab(), QString("takePictureButton"));
        // The next slot shows once the first holds a picture.
        QCOMPARE(tab(), QString("pickFromFileButton"));
        QVERIFY(form.slot(1)->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(tab(), QString("takePictureButton"));
        // The third slot stays hidden while the second is empty.
        QCOMPARE(tab(), QString("saveProductButton"));

        // Back to the name with Shift+Tab, and Enter saves.
        for (int i = 0; i < 30 && focusedName() != "productName"; ++i)
            press(Qt::Key_Backtab);
        QCOMPARE(focusedName(), QString("productName"));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/product"));
        const QVariantMap row = onlyRow("SELECT * FROM products");
        QCOMPARE(row.value("productName"), QVariant("Cola"));
        QCOMPARE(row.value("alertQuantity").toString(), QString("5"));
        QCOMPARE(row.value("categoryID"), QVariant("c1"));
        QCOMPARE(row.value("unit"), QVariant("Box"));
        QCOMPARE(row.value("description"), QVariant("Cold drink"));
        QVERIFY(!row.value("expiryDate").toString().isEmpty());
    }

    // The dashboard's feedback dialog: reached with Tab, opened with Space;
    // Escape closes it unsent, Enter on its button sends.
    void feedback()
    {
        // Opening the dialog and sending through the service take a good
        // while on a slow, busy machine.
        constexpr int kDialogLimitMs = 30000;
        Dashboard dashboard(*f.providers, f.recorder());
        showActive(dashboard, {1300, 900}); // wide enough for the feedback panel
        QVERIFY(waitUntil(
            [&] {
                auto *send = dashboard.findChild<QPushButton *>("sendFeedback");
                return send && send->isVisible();
            },
            kDialogLimitMs));
        // Every block has its figures: the Tab chain is complete and stays.
        QVERIFY(vantro_test::waitForLoadsToEnd(kDialogLimitMs));
        QString passed; // the Tab stops on the way, for a failure's message
        const auto open = [&]() -> Feedback * {
            // Round the window's Tab chain once at most.
            QList<QWidget *> stops;
            passed.clear();
            while (focusedName() != "sendFeedback") {
                QWidget *at = QApplication::focusWidget();
                if (stops.contains(at))
                    return nullptr;
                stops << at;
                passed += focusedName() + " ";
                QTest::keyClick(at ? at : static_cast<QWidget *>(&dashboard), Qt::Key_Tab);
            }
            press(Qt::Key_Space);
            Feedback *dialog = nullptr;
            const bool ready = waitUntil(
                [&] {
                    dialog = dashboard.findChild<Feedback *>();
                    return dialog && dialog->isVisible() &&
                           QApplication::focusWidget() ==
                               dialog->findChild<QWidget *>("feedbackField");
                },
                kDialogLimitMs);
            return ready ? dialog : nullptr;
        };
        const QString text = "The receipts print twice.";

        QPointer<Feedback> dialog = open();
        QVERIFY2(dialog, qPrintable("focus on " + focusedName() + " after " + passed));
        QTest::keyClicks(QApplication::focusWidget(), text);
        press(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog; }, kDialogLimitMs));
        QVERIFY(f.service->requestsTo("feedback").isEmpty());

        // Back on the dashboard, the focus is where it was: on the button.
        activate(dashboard);
        QVERIFY2(waitUntil([] { return focusedName() == "sendFeedback"; }),
                 qPrintable("focus on " + focusedName()));
        dialog = open();
        QVERIFY2(dialog, qPrintable("focus on " + focusedName() + " after " + passed));
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCOMPARE(tab(), QString("submitFeedback"));
        press(Qt::Key_Return);
        // Closed once the service took the message.
        QVERIFY(waitUntil([&] { return !dialog; }, kDialogLimitMs));
        const auto sent = f.service->requestsTo("feedback");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("message").toString(), text);
    }

    // Past the last stop Tab leaves the stock form: the line's fields are
    // once in its chain, not again after "submit" (a loop the keyboard could
    // not leave, whatever was on either side of the form).
    void purchaseChainComesRound()
    {
        seedStockForm();
        PurchaseEditScreen form(*f.providers, f.recorder(), {});
        showActive(form);
        QVERIFY(waitUntil([&] {
            auto *products = form.findChild<QComboBox *>("productList");
            return products && products->isVisible() && products->count() == 1;
        }));
        tabThrough(form, {{"supplierList", {}}, {"addSupplier", {}}, {"productList", {}}},
                   "productList");
        press(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return form.cardOf("p1") && form.cardOf("p1")->isVisible(); }));
        QStringList passed{focusedName()};
        for (int i = 0; i < 40 && passed.count("productList") < 2; ++i)
            passed.append(tab());
        QVERIFY2(passed.count("productList") == 2, qPrintable(passed.join(", ")));
        QCOMPARE(passed.count("costPrice"), 1);
        QCOMPARE(passed.count("submit"), 1);
    }

    // The stock form: supplier and product chosen with the arrow keys, the
    // new line's fields next in the Tab chain, the date from its dialog, and
    // Enter in the invoice number saves.
    void purchase()
    {
        seedStockForm();
        PurchaseEditScreen form(*f.providers, f.recorder(), {});
        showActive(form);
        QVERIFY(waitUntil([&] {
            auto *suppliers = form.findChild<QComboBox *>("supplierList");
            auto *products = form.findChild<QComboBox *>("productList");
            return suppliers && suppliers->isVisible() && suppliers->count() == 1 && products &&
                   products->isVisible() && products->count() == 1;
        }));
        tabThrough(form, {{"supplierList", {}}}, "supplierList");
        press(Qt::Key_Down);
        QCOMPARE(form.purchase()->supplierID.value_or(""), QString("S1"));
        QCOMPARE(tab(), QString("addSupplier"));
        QCOMPARE(tab(), QString("productList"));
        press(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return form.cardOf("p1") && form.cardOf("p1")->isVisible(); }));
        QCOMPARE(focusedName(), QString("productList"));
        // The line's card comes next, its fields row by row.
        QCOMPARE(tab(), QString("removeLine"));
        QCOMPARE(tab(), QString("costPrice"));
        QTest::keyClicks(QApplication::focusWidget(), "8");
        QCOMPARE(tab(), QString("sellingPrice"));
        QCOMPARE(tab(), QString("quantity"));
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QCOMPARE(tab(), QString("itemsLeft"));
        QCOMPARE(tab(), QString("tax"));
        QCOMPARE(tab(), QString("amountPaid"));
        QTest::keyClicks(QApplication::focusWidget(), "20");
        QCOMPARE(tab(), QString("purchaseDateButton"));
        press(Qt::Key_Space);
        QPointer<QDialog> dates;
        QVERIFY(waitUntil([&] {
            if (!dates)
                dates = form.findChild<QDialog *>("purchaseDateDialog");
            return dates && dates->isVisible() && dates->isAncestorOf(QApplication::focusWidget());
        }));
        for (int i = 0; i < 10 && focusedName() != "ok"; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QString("ok"));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !dates; }));
        showActive(form); // the window manager's part, as above
        QCOMPARE(focusedName(), QString("purchaseDateButton"));
        QCOMPARE(tab(), QString("invoiceNumber"));
        QTest::keyClicks(QApplication::focusWidget(), "B-77");
        QCOMPARE(tab(), QString("invoiceImageButton"));
        QCOMPARE(tab(), QString("note"));
        QTest::keyClicks(QApplication::focusWidget(), "By the door");
        QCOMPARE(tab(), QString("submit"));
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Backtab);
        QCOMPARE(focusedName(), QString("invoiceNumber"));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.switched.count == 1; }));
        QCOMPARE(f.switched.route, QString("/purchase"));
        const QVariantMap header = onlyRow("SELECT * FROM purchases");
        QCOMPARE(header.value("supplierID"), QVariant("S1"));
        QCOMPARE(header.value("invoiceID"), QVariant("B-77"));
        QCOMPARE(header.value("note"), QVariant("By the door"));
        QCOMPARE(header.value("total"), QVariant("24.0"));
        QCOMPARE(header.value("due"), QVariant("4.0"));
        const QVariantMap line = onlyRow("SELECT * FROM purchase_products");
        QCOMPARE(line.value("productID"), QVariant("p1"));
        QCOMPARE(line.value("quantity"), QVariant("3"));
        QCOMPARE(line.value("costPrice"), QVariant("8.0"));
    }
};

VANTRO_TEST_MAIN(TestKeyboardForms)
#include "test_keyboard_forms.moc"
