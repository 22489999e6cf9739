#include "accessibility_check.h"
#include "app_fixture.h"
#include "await.h"
#include "customer_fixture.h"
#include "employee_fixture.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/home.h"
#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/invoice_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/accessibility.h"
#include "helper/db_helper.h"
#include "helper/delay.h"
#include "helper/khttp.h"
#include "models/login_model.h"
#include "views/components/form_field.h"
#include "views/components/form_page.h"
#include "views/components/record_grid_view.h"
#include "views/pos/item/product_item.h"
#include "views/products/item/product_item.h"
#include "widget/confirm_delete_dialog.h"
#include "widget/date_picker_dialog.h"
#include "widget/loading_dialog.h"
#include "widget/scaling_view.h"
#include "widget/truthy_snackbar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

using namespace vantro_test;
using State = Home::State;

namespace {
const QString kStoreID = QStringLiteral("s-1");
const QString kOwnerEmail = QStringLiteral("owner@shop.test");
const QString kOwnerPassword = QStringLiteral("owner pw");

bool alertSeen(const QList<SeenEvent> &events, const QString &text)
{
    for (const SeenEvent &e : events) {
        if (e.type == QAccessible::Alert && e.name.contains(text))
            return true;
    }
    return false;
}

// Presses a key on whatever has the keyboard focus, as a person would.
void press(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the keyboard focus");
    QTest::keyClick(target, key);
}

QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

QString tab()
{
    press(Qt::Key_Tab);
    return focusedName();
}

QString nameOf(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A dialog over the window takes the focus and closes; the window is active again.
void closeDialogOver(QWidget *window)
{
    {
        QDialog dialog(window);
        auto *button = new QPushButton("Close", &dialog);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        button->setFocus();
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A store with a little of everything: two categories of products (one
// product low on stock), a unit, two customers and two suppliers.
void seedStore()
{
    QList<QVariantMap> categories{
        {{"categoryID", "c1"}, {"storeID", kProductStore}, {"category", "Groceries"}},
        {{"categoryID", "c2"}, {"storeID", kProductStore}, {"category", "Drinks"}}};
    await(DBHelper::batchInsert("categories", categories));
    QVariantMap rice = productRow("p1", "c1", "Basmati Rice", "13", "2.5");
    rice.insert("unit", "kg");
    rice.insert("alertQuantity", "2");
    QVariantMap sugar = productRow("p2", "c1", "Sugar", "30", "1.5");
    sugar.insert("alertQuantity", "2");
    QVariantMap tea = productRow("p3", "c1", "Green tea", "1", "3");
    tea.insert("alertQuantity", "5");
    await(DBHelper::batchInsert("products",
                                {rice, sugar, tea, productRow("p4", "c2", "Cola", "8", "1")}));
    await(DBHelper::insert("units", {{"unitID", "u1"},
                                     {"storeID", kProductStore},
                                     {"unit", "kg"},
                                     {"description", "kilogram"},
                                     {"status", "Active"},
                                     {"createdAt", "January 1, 2024 9:00 AM"}}));
    seedLocalCustomers({customerRow("C1", kCustomerStore, "Bola Buyer"),
                        customerRow("C2", kCustomerStore, "Ada Lovelace")});
    seedSuppliers(nullptr, {supplierRow("S1", "Fresh Farms"), supplierRow("S2", "Bulk Goods")});
    // Three sales, two of them to the same customer with the same figures:
    // only the invoice number tells their cards apart.
    DbBatch sales;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("I%1").arg(i);
        const bool named = i < 2;
        sales.insert("invoices", {{"invoiceID", id},
                                  {"storeID", kProductStore},
                                  {"employeeID", kProductStore},
                                  {"genInvoiceID", QStringLiteral("N%1").arg(i)},
                                  {"amount", "20"},
                                  {"totalPaid", "5"},
                                  {"balanceLeft", "15"},
                                  {"note", ""},
                                  {"customerName", named ? "Bola Buyer" : "Walking Customer"},
                                  {"customerID", named ? "C1" : "W"},
                                  {"dateRecord", "2024-01-02"},
                                  {"createdAt", "2024-01-02 09:00"},
                                  {"seen", 0},
                                  {"paid", 0},
                                  {"delivered", 0},
                                  {"dispatched", 0}});
        sales.insert("invoice_products", {{"invoiceProductID", id + "-0"},
                                          {"invoiceID", id},
                                          {"storeID", kProductStore},
                                          {"productID", "p4"},
                                          {"productName", "Cola"},
                                          {"sellingPrice", "10"},
                                          {"costPrice", "5"},
                                          {"tax", "0"},
                                          {"categoryID", "c2"},
                                          {"genInvoiceID", QStringLiteral("N%1").arg(i)},
                                          {"itemsSelected", "2"},
                                          {"dateRecord", "2024-01-02"},
                                          {"createdAt", "2024-01-02 09:00"}});
    }
    await(DBHelper::transaction(sales));
}

// The shell of a signed-in owner of the seeded store.
bool openShell(AppFixture &f)
{
    if (!f.waitForState(State::Entry))
        return false;
    f.setStore(kProductStore, "Corner Shop");
    return f.waitForState(State::Shell);
}

// Visible widgets of a class with an object name, in the window.
template<typename T>
QList<T *> shown(AppFixture &f, const QString &name)
{
    QList<T *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (T *w : top->findChildren<T *>(name)) {
            if (w->isVisible())
                found << w;
        }
    }
    Q_UNUSED(f);
    return found;
}

// Opens the products of the seeded store and presses Tab from the top of
// the page until a card has the focus.
void tabToProductCard(AppFixture &f, products::ProductItem *&card)
{
    QVERIFY(openShell(f));
    f.home()->changeRoute("/product", {});
    QVERIFY(waitUntil([&] { return shown<QWidget>(f, "productItem").size() == 3; }));
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    auto *first = f.find<QWidget>("addProductButton");
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && !qobject_cast<products::ProductItem *>(QApplication::focusWidget());
         ++i)
        press(Qt::Key_Tab);
    card = qobject_cast<products::ProductItem *>(QApplication::focusWidget());
}

// Opens a form from the entry screen by keyboard: Tab to the button, Space.
FormPage *openByKeyboard(AppFixture &f, const QString &button)
{
    if (!f.waitForState(State::Entry))
        return nullptr;
    auto *b = f.find<QPushButton>(button);
    if (!b)
        return nullptr;
    f.window().activateWindow();
    for (int i = 0; i < 20 && QApplication::focusWidget() != b; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f.window(),
                        Qt::Key_Tab);
    if (QApplication::focusWidget() != b)
        return nullptr;
    QTest::keyClick(b, Qt::Key_Space);
    waitUntil([&] { return topForm(f) != nullptr; });
    return topForm(f);
}

// The widgets that heard FocusIn, while installed as the application's filter.
struct FocusIns : QObject
{
    QList<QPointer<QObject>> heard;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            heard << watched;
        return false;
    }
};

// Types into each field in turn, moving on with Tab, and checks that Tab
// follows the reading order; the last field keeps the focus.
void typeInOrder(AppFixture &f, const QList<QPair<QString, QString>> &fields)
{
    auto *first = onTop<QLineEdit>(f, fields.first().first);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == first; }));
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(focusedName(), fields.at(i).first);
        QTest::keyClicks(QApplication::focusWidget(), fields.at(i).second);
        if (i + 1 < fields.size())
            press(Qt::Key_Tab);
    }
}
} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

private slots:
    void init()
    {
        resetData();
        truthy_snackbar::clearMessages();
        m_service = new ServiceDouble(this);
        m_service->install();
        KHTTP::setTimeoutMs(5000);
        takeAccessibilityEvents();
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // Enter on a button that opens a signed-out page gives that page's first
    // stop the focus, which Qt tells assistive technology of as the stop
    // hears its FocusIn: the button pressed, now hidden, held it (or nothing
    // did) and a screen reader was left on nothing. Closed by keyboard, the
    // page gives the focus back to the button that opened it.
    void openedPageTakesTheFocus_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("presses"); // from the entry screen on
        QTest::addColumn<QString>("page");
        for (const QSize size : {QSize(600, 900), QSize(1000, 700), QSize(1280, 800)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("owner" + at))
                << size << QStringList{"loginStoreOwnerButton"} << "login_form";
            QTest::newRow(qPrintable("forgot" + at))
                << size << QStringList{"loginStoreOwnerButton", "forgotPasswordLink"}
                << "forgot_password_form";
        }
    }
    void openedPageTakesTheFocus()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, presses);
        QFETCH(QString, page);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        finishLayout();
        FocusIns focusIns;
        qApp->installEventFilter(&focusIns);
        const auto pressReturn = [&] {
            focusIns.heard.clear();
            QTest::keyClick(f.window().windowHandle(), Qt::Key_Return);
        };
        QAbstractButton *opener = nullptr;
        for (const QString &name : std::as_const(presses)) {
            QWidget *top = f.pages().top();
            opener = top->findChild<QAbstractButton *>(name);
            QVERIFY2(opener, qPrintable(name));
            if (auto *view = f.window().findChild<QGraphicsView *>("scaleView");
                view && view->isVisible())
                view->setFocus(Qt::OtherFocusReason);
            opener->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == opener; }));
            pressReturn();
            QVERIFY(waitUntil([&] { return f.pages().top() != top; }));
        }
        QCOMPARE(f.pages().pageNames().last(), page);
        auto *back = f.pages().top()->findChild<QWidget *>("backButton");
        QVERIFY(back);
        const auto focusOn = [&](QWidget *w) {
            QString at = "nothing";
            const bool moved = waitUntil([&] {
                if (QWidget *now = scaling_view::focusedControl())
                    at = now->objectName();
                return scaling_view::focusedControl() == w;
            });
            finishLayout();
            if (!moved)
                return "focus on " + at;
            return focusIns.heard.contains(w) ? QString() : QStringLiteral("no FocusIn heard");
        };
        QCOMPARE(focusOn(back), QString());
        pressReturn();
        QVERIFY(waitUntil([&] { return f.pages().pageNames().last() != page; }));
        QCOMPARE(focusOn(opener), QString());
        qApp->removeEventFilter(&focusIns);
    }

    // The shell's routes follow the same rule: Enter on the control that
    // opens a page gives the page's first stop the focus (it hears FocusIn),
    // and going back by keyboard gives it to the control that stands for the
    // opener on the list built anew: the same button, the same card by its
    // record (the second one here, not the list's first). The focus was left
    // on nothing both ways, and the next Tab went to the list's "Back".
    void shellPageTakesAndGivesBackTheFocus_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("opener"); // object name
        QTest::addColumn<QString>("name");   // as a screen reader says it
        QTest::addColumn<QString>("page");
        for (const QSize size : {QSize(600, 900), QSize(1000, 700), QSize(1280, 800)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("permissions" + at)) << size << "/employees"
                                                          << "permissionButton"
                                                          << "Permissions Eve Second"
                                                          << "/employee_permission_screen";
            QTest::newRow(qPrintable("order" + at)) << size << "/order"
                                                    << "orderItem"
                                                    << "Ben Eze, $20.00"
                                                    << "/order_detail";
            QTest::newRow(qPrintable("conversation" + at)) << size << "/message"
                                                           << "messageTile"
                                                           << "Ben Eze"
                                                           << "/chatbox";
        }
    }
    void shellPageTakesAndGivesBackTheFocus()
    {
        QFETCH(QSize, size);
        QFETCH(QString, list);
        QFETCH(QString, opener);
        QFETCH(QString, name);
        QFETCH(QString, page);
        const QString store = kProductStore;
        await(LoginModel::insertDB("store", store, m_service->issueToken(store)));
        auto employee = [&](const QString &id, const QString &who) {
            return EmployeeSchema::fromMap(
                {{"employeeID", id}, {"storeID", store}, {"employee", who}});
        };
        storeEmployees({employee("e-1", "Ada First"), employee("e-2", "Eve Second")});
        m_service->records["stores"].insert(store, {{"storeID", store}});
        for (const auto &[id, who] :
             {std::pair{"e-1", "Ada First"}, std::pair{"e-2", "Eve Second"}})
            m_service->records["employees"].insert(
                id, {{"employeeID", id}, {"storeID", store}, {"employee", who}});
        for (const auto &[id, who] : {std::pair{"o-1", "Ada Obi"}, std::pair{"o-2", "Ben Eze"}}) {
            m_service->records["orders"].insert(id, {{"invoiceID", id},
                                                     {"amount", "20"},
                                                     {"createdAt", "March 1, 2024 9:15 AM"},
                                                     {"paid", 0},
                                                     {"seen", 1},
                                                     {"store", QVariantMap{{"storeID", store}}},
                                                     {"customer", QVariantMap{{"name", who}}}});
            addChatMessage(*m_service, {{"senderType", "customer"},
                                        {"storeID", store},
                                        {"customerID", QString("c-") + id},
                                        {"customerName", who},
                                        {"uniqueID", QString("u-") + id},
                                        {"message", "Hello"},
                                        {"createdAt", "2024-03-01 09:15:00"}});
        }
        AppFixture f(size);
        // The saved session signs the owner in.
        QVERIFY(f.waitForState(State::Shell, 10000));
        f.setStore(store, "Corner Shop");
        f.providers().storeProvider().store->currency = QStringLiteral("$");
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        const auto find = [&] {
            QWidget *found = nullptr;
            for (QWidget *w : shown<QWidget>(f, opener)) {
                if (nameOf(w) == name)
                    found = w;
            }
            return found;
        };
        FocusIns focusIns;
        qApp->installEventFilter(&focusIns);
        const auto focusOn = [&](const std::function<QWidget *()> &target) {
            QString at = "nothing";
            const bool moved = waitUntil([&] {
                QWidget *now = scaling_view::focusedControl();
                at = now ? now->objectName() + " " + nameOf(now) : QString("nothing");
                return now && now == target();
            });
            finishLayout();
            if (!moved)
                return "focus on " + at;
            return focusIns.heard.contains(target()) ? QString()
                                                     : QStringLiteral("no FocusIn heard");
        };
        const auto pressKey = [&](Qt::Key key) {
            focusIns.heard.clear();
            QTest::keyClick(f.window().windowHandle(), key);
        };
        const auto firstStop = [&]() -> QWidget * {
            QWidget *screen = f.home()->screen();
            return screen ? scaling_view::nextStop(
                                screen, true,
                                [screen](const QWidget *w) { return screen->isAncestorOf(w); })
                          : nullptr;
        };

        f.home()->changeRoute(list, {});
        QVERIFY(waitUntil([&] { return find() != nullptr; }, 10000));
        finishLayout();
        if (auto *view = f.window().findChild<QGraphicsView *>("scaleView");
            view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        find()->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == find(); }));
        pressKey(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.home()->route() == page; }));
        QCOMPARE(focusOn(firstStop), QString());

        pressKey(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return f.home()->route() == list; }));
        QCOMPARE(focusOn(find), QString());
        qApp->removeEventFilter(&focusIns);
    }

    // A signed-out form refused by its own check, submitted by Enter on its
    // button or in a field, gives the focus to the first field that failed:
    // it hears FocusIn, so a screen reader reads it, with its message as its
    // description. The focus was taken away (or left on the button), and
    // the next Tab went to "Back".
    void refusedSubmitFocusesTheFirstFailedField_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typedIn"); // a field filled first, Enter pressed in it
        QTest::addColumn<QString>("failed");
        for (const QSize size : {QSize(600, 900), QSize(1000, 700)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("owner" + at)) << size << "login_form"
                                                    << "store" << QString() << "emailField";
            QTest::newRow(qPrintable("employee" + at)) << size << "login_form"
                                                       << "employee" << QString() << "emailField";
            QTest::newRow(qPrintable("owner, e-mail typed" + at)) << size << "login_form"
                                                                  << "store"
                                                                  << "emailField"
                                                                  << "passwordField";
            QTest::newRow(qPrintable("forgot" + at))
                << size << "forgot_password_form" << QString() << QString() << "emailField";
            QTest::newRow(qPrintable("reset" + at))
                << size << "reset_password_form" << QString() << QString() << "resetCodeField";
            QTest::newRow(qPrintable("registration" + at))
                << size << "store_registration_form"
                << "store" << QString() << "storeNameField";
        }
    }
    void refusedSubmitFocusesTheFirstFailedField()
    {
        QFETCH(QSize, size);
        QFETCH(QString, page);
        QFETCH(QString, type);
        QFETCH(QString, typedIn);
        QFETCH(QString, failed);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        auto *form = qobject_cast<FormPage *>(f.pages().pushNamed(page, {{"type", type}}));
        QVERIFY(form);
        finishLayout();
        QWidget *start = form->submitButton();
        if (!typedIn.isEmpty())
            start = form->findChild<QLineEdit *>(typedIn);
        auto *expected = form->findChild<QLineEdit *>(failed);
        QVERIFY(start && expected);
        if (auto *view = f.window().findChild<QGraphicsView *>("scaleView");
            view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        start->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == start; }));
        if (auto *typed = qobject_cast<QLineEdit *>(start))
            typed->setText("ada@shop.test");
        FocusIns focusIns;
        qApp->installEventFilter(&focusIns);
        QTest::keyClick(f.window().windowHandle(), Qt::Key_Return);
        QString at = "nothing";
        const bool moved = waitUntil([&] {
            if (QWidget *now = scaling_view::focusedControl())
                at = now->objectName();
            return scaling_view::focusedControl() == expected;
        });
        qApp->removeEventFilter(&focusIns);
        QVERIFY2(moved, qPrintable("focus on " + at));
        QVERIFY(focusIns.heard.contains(expected));
        auto *field = qobject_cast<FormField *>(expected->parentWidget()->parentWidget());
        QVERIFY(field && !field->errorText().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(expected)->text(QAccessible::Description),
                 field->errorText());
    }

    // A page opened by the program while a dialog of the page under it has
    // the keys: the dialog keeps them, the new page's first stop has the
    // focus once the dialog is gone, and closed, the page gives the focus
    // back to the field the page under it held, not to its first stop.
    void pageOpenedUnderADialog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("600x900") << QSize(600, 900);
        QTest::newRow("1000x700") << QSize(1000, 700); // the dialog in the scaled scene
    }
    void pageOpenedUnderADialog()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QWidget *login = f.pages().pushNamed("login_form", {{"type", "store"}});
        finishLayout();
        auto *email = login->findChild<QWidget *>("emailField");
        QVERIFY(email);
        if (auto *view = f.window().findChild<QGraphicsView *>("scaleView");
            view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        email->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == email; }));

        auto *dialog = new QDialog(login);
        auto *edit = new QLineEdit(dialog);
        dialog->open();
        dialog->activateWindow();
        edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == edit; }));
        QWidget *forgot = f.pages().pushNamed("forgot_password_form");
        QVERIFY(forgot);
        QCOMPARE(scaling_view::focusedControl(), edit);

        dialog->reject();
        // Offscreen, no window manager activates the window again.
        f.window().activateWindow();
        auto *back = forgot->findChild<QWidget *>("backButton");
        QVERIFY(back);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == back; }));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.pages().top() == login; }));
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == email; }));
    }

    // A refused sign-in is heard, then the right password signs in: by
    // keyboard alone, from the entry screen on.
    void signInByKeyboard()
    {
        m_service->records["stores"][kStoreID] = {{"storeID", kStoreID},
                                                  {"storeName", "Corner Shop"},
                                                  {"owner", "Ada Owner"},
                                                  {"email", kOwnerEmail},
                                                  {"password", kOwnerPassword}};
        AppFixture f;
        QPointer<FormPage> form = openByKeyboard(f, "loginStoreOwnerButton");
        QVERIFY(form);
        QVERIFY(unnamedControls().isEmpty());
        typeInOrder(f, {{"emailField", kOwnerEmail}, {"passwordField", "wrong"}});
        // Enter submits from any field, the first one included.
        auto *email = onTop<QLineEdit>(f, "emailField");
        email->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == email; }));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([] { return announced("Email/Password incorrect"); }));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Email/Password incorrect"));

        auto *password = onTop<QLineEdit>(f, "passwordField");
        password->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == password; }));
        password->selectAll();
        QTest::keyClicks(password, kOwnerPassword);
        press(Qt::Key_Return);
        QVERIFY(f.waitForState(State::Shell));
        QCOMPARE(f.providers().storeProvider().store->storeID.value_or(""), kStoreID);
    }

    // The registration form, typed and submitted from its last field, saves
    // the store, and the saved message is in the tree while it shows.
    void registrationByKeyboard()
    {
        delay::ScopedMode manualDelays(delay::Mode::Manual);
        AppFixture f;
        QPointer<FormPage> form = openByKeyboard(f, "createStoreButton");
        QVERIFY(form);
        typeInOrder(f, {{"storeNameField", "Corner Shop"},
                        {"fullNameField", "Ada Owner"},
                        {"emailField", "ada@shop.test"},
                        {"passwordField", "secret pw"},
                        {"confirmPasswordField", "secret pw"}});
        press(Qt::Key_Return);
        // Release the pause before the request, not the close after it.
        QVERIFY(waitUntil([&] {
            if (!truthy_snackbar::lastMessages().isEmpty())
                return true;
            if (form && form->isBusy())
                delay::firePending();
            return false;
        }));
        QCOMPARE(truthy_snackbar::lastMessages().last().text, QString("Registration successful"));
        QVERIFY(announced("Registration successful"));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Registration successful"));
        QCOMPARE(m_service->requestsTo("create_store").size(), 1);
    }

    // A progress dialog is a status element with its text; a question is an
    // alert, and Escape answers it "no".
    void dialogsAreAnnounced()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        const ThemeProvider &theme = f.providers().themeProvider();
        {
            auto busy = loading_dialog::showMDialog(&f.window(), theme, "Saving the sale...");
            QVERIFY(waitUntil([] { return announced("Saving the sale..."); }));
            QVERIFY(unnamedControls().isEmpty());
        }
        QVERIFY(waitUntil([] { return !announced("Saving the sale..."); }));

        auto answer = ConfirmDeleteDialog::ask(&f.window(), theme, "Delete Cola?");
        ConfirmDeleteDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<ConfirmDeleteDialog *>(w); d && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        }));
        QVERIFY(announced("Delete Cola?"));
        QVERIFY(alertSeen(takeAccessibilityEvents(), "Delete Cola?"));
        QVERIFY(unnamedControls().isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(await(std::move(answer)), false);
    }

    // Each screen of records, as a screen-reader user meets it: no nameless
    // control, no two controls of one name acting on different records, no
    // card that reacts to a click without the press action.
    void screensPassTheAudit_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("ready"); // object name of a widget shown once loaded
        QTest::addColumn<int>("count");     // how many of them
        QTest::newRow("products") << "/product"
                                  << "productItem" << 3;
        QTest::newRow("point of sale") << "/pos"
                                       << "posProductItem" << 3;
        QTest::newRow("categories") << "/category"
                                    << "categoryItem" << 2;
        QTest::newRow("customers") << "/customers"
                                   << "customerItem" << 2;
        QTest::newRow("suppliers") << "/suppliers"
                                   << "supplierItem" << 2;
        QTest::newRow("invoices") << "/invoice"
                                  << "invoiceItem" << 3;
        QTest::newRow("employees") << "/employees"
                                   << "employeeGrid" << 1;
        QTest::newRow("product form") << "/product_edit_screen"
                                      << "unitDropDown" << 1;
        QTest::newRow("purchase form") << "/purchase_edit_screen"
                                       << "supplierList" << 1;
    }
    void screensPassTheAudit()
    {
        QFETCH(QString, route);
        QFETCH(QString, ready);
        QFETCH(int, count);
        seedStore();
        storeEmployees(
            {EmployeeSchema::fromMap(
                 {{"employeeID", "e1"}, {"storeID", kProductStore}, {"employee", "Ann"}}),
             EmployeeSchema::fromMap(
                 {{"employeeID", "e2"}, {"storeID", kProductStore}, {"employee", "Ben"}})});
        AppFixture f;
        QVERIFY(openShell(f));
        f.home()->changeRoute(route, {{"page", "product"}});
        QVERIFY2(waitUntil([&] { return shown<QWidget>(f, ready).size() >= count; }),
                 qPrintable(route));
        QVERIFY(f.waitIdle());
        const QStringList found = auditScreen();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The date dialog over the shell: its month buttons and days are named.
    void dateDialogPassesTheAudit()
    {
        AppFixture f;
        QVERIFY(openShell(f));
        const QDate today = QDate::currentDate();
        auto *dialog = new DatePickerDialog(today, today.addYears(-1), today, &f.window(),
                                            f.providers().themeProvider().getTheme());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(f.waitIdle());
        const QStringList found = auditScreen();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        dialog->reject();
    }

    // The audit itself tells the faults apart: a control without a name, one
    // name on two records, a clickable card without the press action.
    void auditFindsTheFaults()
    {
        seedStore();
        AppFixture f;
        QVERIFY(openShell(f));
        f.home()->changeRoute("/category", {});
        QVERIFY(waitUntil([&] { return shown<QWidget>(f, "categoryItem").size() == 2; }));
        QVERIFY(f.waitIdle());
        QVERIFY(auditScreen().isEmpty());
        const QList<QToolButton *> edits = shown<QToolButton>(f, "categoryEditButton");
        QCOMPARE(edits.size(), 2);
        for (QToolButton *edit : edits)
            edit->setAccessibleName("Edit");
        QVERIFY(auditScreen().join('\n').contains("\"Edit\" acts on two records"));
        edits.first()->setAccessibleName(" ");
        QVERIFY(auditScreen().join('\n').contains("nameless control: categoryEditButton"));
        edits.first()->setAccessibleName("Edit one");
        edits.last()->setAccessibleName("Edit two");
        QWidget *picture = shown<QWidget>(f, "categoryPicture").first();
        picture->setCursor(Qt::PointingHandCursor);
        QVERIFY(auditScreen().join('\n').contains("no press action: categoryPicture"));
    }

    // The point of sale: a cell is a group named by its product and stock,
    // and its controls say which product they act on.
    void pointOfSaleCellsNameTheirProduct()
    {
        seedStore();
        AppFixture f;
        QVERIFY(openShell(f));
        f.home()->changeRoute("/pos", {});
        pos::ProductItem *rice = nullptr;
        QVERIFY(waitUntil([&] {
            for (auto *cell : shown<pos::ProductItem>(f, "posProductItem")) {
                if (cell->product() && cell->product()->productID == "p1")
                    rice = cell;
            }
            return rice != nullptr;
        }));
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(rice);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QString("Basmati Rice, 13 kg left"));
        QCOMPARE(nameOf(rice->countInput()->plusButton()), QString("Add one Basmati Rice"));
        QCOMPARE(nameOf(rice->countInput()->minusButton()), QString("Remove one Basmati Rice"));
        QCOMPARE(nameOf(rice->countInput()->field()), QString("Quantity of Basmati Rice"));
        QCOMPARE(nameOf(rice->priceInput()->field()), QString("Selling price of Basmati Rice"));
        // The group's name follows the stock as the cart takes some.
        QTest::mouseClick(rice->countInput()->plusButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return nameOf(rice) == "Basmati Rice, 12 kg left"; }));
    }

    // A product card opens the product's detail by keyboard (Tab to it,
    // Enter) and by the press action of assistive technology.
    void productDetailByKeyboard()
    {
        seedStore();
        AppFixture f;
        products::ProductItem *card = nullptr;
        tabToProductCard(f, card);
        QVERIFY(card);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(iface->text(QAccessible::Name).startsWith(card->product()->productName.value()));
        const QString opened = card->product()->productID.value();
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.home()->route() == "/product_detail"; }));
        QCOMPARE(f.home()->routeData().value("product").value<ProductPtr>()->productID.value(),
                 opened);

        // Back to the list: the press action opens the detail too.
        f.home()->changeRoute("/product", {});
        QVERIFY(waitUntil([&] { return shown<QWidget>(f, "productItem").size() == 3; }));
        card = qobject_cast<products::ProductItem *>(shown<QWidget>(f, "productItem").last());
        iface = QAccessible::queryAccessibleInterface(card);
        QVERIFY(iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(waitUntil([&] { return f.home()->route() == "/product_detail"; }));
        QCOMPARE(f.home()->routeData().value("product").value<ProductPtr>(), card->product());
    }

    // Tab into a grid lands on a card: the card's focus is the last one a
    // screen reader is told of, not the list's ("Products list" was spoken
    // while the ring was on the first card).
    void tabIntoAGridEndsOnTheCard()
    {
        seedStore();
        AppFixture f;
        products::ProductItem *card = nullptr;
        tabToProductCard(f, card);
        QVERIFY(card);
        QString lastFocus;
        QVERIFY2(waitUntil([&] {
                     for (const SeenEvent &e : takeAccessibilityEvents()) {
                         if (e.type == QAccessible::Focus)
                             lastFocus = e.name;
                     }
                     return lastFocus == nameOf(card);
                 }),
                 qPrintable("last focus told: " + lastFocus));
    }

    // A record card that opens something with a tap opens it by Enter, by
    // Space and by the press action, which a screen reader takes first:
    // "Delete" comes after it.
    void recordCardsOpenByKeyboardAndPress_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<bool>("deletable");
        // What the list reads from the service each time it shows (signed
        // in); none: it reads its local rows.
        QTest::addColumn<QString>("reads");
        QTest::newRow("purchase") << "/purchase"
                                  << "purchaseCard"
                                  << "/purchase_detail" << true << "";
        QTest::newRow("invoice") << "/invoice"
                                 << "invoiceItem"
                                 << "/invoice_detail" << true << "";
        QTest::newRow("order") << "/order"
                               << "orderItem"
                               << "/order_detail" << false << "order/store";
        QTest::newRow("message") << "/message"
                                 << "messageTile"
                                 << "/chatbox" << false << "message/store/all";
        QTest::newRow("notification") << "/notification"
                                      << "notificationItem"
                                      << "/product_detail" << false << "product/expired";
    }
    void recordCardsOpenByKeyboardAndPress()
    {
        QFETCH(QString, list);
        QFETCH(QString, card);
        QFETCH(QString, opens);
        QFETCH(bool, deletable);
        QFETCH(QString, reads);
        seedStore();
        seedPurchases(m_service, {purchaseRow("A", "S1", "10", "10", "0")});
        addChatMessage(*m_service, {{"senderType", "customer"},
                                    {"storeID", kProductStore},
                                    {"storeName", "Corner Shop"},
                                    {"customerID", "cust-1"},
                                    {"customerName", "Ada"},
                                    {"uniqueID", "chat-1"},
                                    {"message", "Is the rice in?"}});
        QVariantMap low = productRow("low", "c1", "Salt", "1", "3");
        low.insert("alertQuantity", "5");
        seedProduct(m_service, low);
        m_service->records["orders"].insert("ord-1",
                                            {{"invoiceID", "ord-1"},
                                             {"amount", "12"},
                                             {"createdAt", "March 1, 2024 9:15 AM"},
                                             {"paid", 0},
                                             {"seen", 0},
                                             {"store", QVariantMap{{"storeID", kProductStore}}},
                                             {"customer", QVariantMap{{"name", "Ada"}}},
                                             {"products", QVariantList{}}});
        // These lists are read from the service only: the store signs in to
        // it (the other lists then read their local rows).
        if (!reads.isEmpty())
            await(
                LoginModel::insertDB("store", kProductStore, m_service->issueToken(kProductStore)));
        AppFixture f;
        QVERIFY(openShell(f));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));

        // The list's first card, focused as Tab would focus it.
        const auto firstCard = [&]() -> QWidget * {
            // A list of the service is read anew each time it shows: its
            // cards stand once that read has answered.
            const qsizetype before = reads.isEmpty() ? 0 : m_service->requestsTo(reads).size();
            f.home()->changeRoute(list, {});
            if (!reads.isEmpty())
                waitUntil([&] { return m_service->requestsTo(reads).size() > before; });
            waitForLoadsToEnd();
            QWidget *found = nullptr;
            waitUntil([&] {
                // A card of the list now shown, not of one on its way out.
                QWidget *screen = f.home()->screen();
                const QList<QWidget *> cards =
                    screen ? screen->findChildren<QWidget *>(card) : QList<QWidget *>();
                found = nullptr;
                for (QWidget *c : cards) {
                    if (c->isVisible()) {
                        found = c;
                        break;
                    }
                }
                return found != nullptr;
            });
            if (found) {
                found->setFocus(Qt::TabFocusReason);
                waitUntil([&] { return found->hasFocus(); });
            }
            return found;
        };
        const QList<std::pair<const char *, std::function<void(QWidget *)>>> ways{
            {"Enter", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }},
            {"Space", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Space); }},
            {"press action",
             [](QWidget *w) {
                 QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
                 const QStringList actions = iface->actionInterface()->actionNames();
                 QCOMPARE(actions.value(0), QAccessibleActionInterface::pressAction());
                 QVERIFY(!actions.contains("Delete") || actions.indexOf("Delete") == 1);
                 iface->actionInterface()->doAction(actions.value(0));
             }},
        };
        for (const auto &[how, act] : ways) {
            QWidget *w = firstCard();
            QVERIFY2(w && w->hasFocus(), how);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY(iface && iface->actionInterface());
            QCOMPARE(iface->role(), QAccessible::Button);
            QCOMPARE(iface->actionInterface()->actionNames().contains("Delete"), deletable);
            // A held key opens nothing, nor Space with a modifier on a card
            // that is not a button of its own (one clicks, as buttons do).
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(w, &held);
            if (!qobject_cast<QAbstractButton *>(w))
                QTest::keyClick(w, Qt::Key_Space, Qt::ControlModifier);
            QCOMPARE(f.home()->route(), list);
            act(w);
            QVERIFY2(waitUntil([&] { return f.home()->route() == opens; }), how);
        }
    }

    // The purchase form's supplier, chosen with the keyboard alone; the
    // drop-down is heard by its purpose before and after, its choice as the value.
    void supplierChosenByKeyboard()
    {
        seedStore();
        AppFixture f;
        QVERIFY(openShell(f));
        f.home()->changeRoute("/purchase_edit_screen", {});
        QComboBox *suppliers = nullptr;
        QVERIFY(waitUntil([&] {
            suppliers = f.find<QComboBox>("supplierList");
            return suppliers && suppliers->isVisible() && suppliers->count() == 2;
        }));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        f.find<QWidget>("back")->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 10 && QApplication::focusWidget() != suppliers; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QString("supplierList"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(suppliers);
        QCOMPARE(iface->text(QAccessible::Name), QString("Supplier"));
        QCOMPARE(iface->text(QAccessible::Value), QString("Select a supplier"));
        press(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return suppliers->placeholderText() == "Fresh Farms"; }));
        QCOMPARE(iface->text(QAccessible::Name), QString("Supplier"));
        QCOMPARE(iface->text(QAccessible::Value), QString("Fresh Farms"));
        QVERIFY(waitUntil([&] {
            auto *products = f.find<QComboBox>("productList");
            return products && products->isVisible() && products->count() == 4;
        }));
        // Two lines of products: their fields say which product they are for.
        QCOMPARE(tab(), QString("addSupplier"));
        QCOMPARE(tab(), QString("productList"));
        press(Qt::Key_Down); // the first product
        QVERIFY(waitUntil([&] { return shown<QWidget>(f, "removeLine").size() == 1; }));
        press(Qt::Key_End); // and the last
        QVERIFY(waitUntil([&] { return shown<QWidget>(f, "removeLine").size() == 2; }));
        auto *cost = f.find<QLineEdit>("costPrice");
        QVERIFY(nameOf(cost).startsWith("Cost price of "));
        const QStringList found = auditScreen();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // At every size the application shows one window in the tree, each
    // control of it once with the window as its root; and once the window is
    // active again after a dialog, the focus told is the focused control's.
    // In the scaled layout the scene's page was a second, nameless window
    // holding every control again, and the view round the scene took the
    // focus event and the focused state from the control.
    void oneWindowAndItsFocus_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size :
             {QSize(600, 900), QSize(1000, 700), QSize(1280, 800), QSize(2560, 1440)})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
                << size;
    }
    void oneWindowAndItsFocus()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.setStore(kStoreID, "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        finishLayout();

        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        QList<QObject *> windows;
        for (int i = 0; i < app->childCount(); ++i) {
            QAccessibleInterface *child = app->child(i);
            if (child && !child->state().invisible)
                windows << child->object();
        }
        QCOMPARE(windows, QList<QObject *>{&f.window()});
        // Each element once, and its parent the one it was reached from.
        QHash<QObject *, int> seen;
        QStringList wrong;
        std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i,
                                                                    int depth) {
            if (depth > 60)
                return;
            for (int c = 0; c < i->childCount(); ++c) {
                QAccessibleInterface *child = i->child(c);
                if (!child || !child->object())
                    continue;
                if (++seen[child->object()] == 2)
                    wrong << "twice: " + child->object()->objectName();
                if (child->parent() && child->parent()->object() != i->object())
                    wrong << "parent of " + child->object()->objectName() + " is " +
                                 child->parent()->object()->objectName();
                walk(child, depth + 1);
            }
        };
        walk(app, 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join('\n')));

        // A control focused, a dialog over the window, the window again.
        auto *feedback = f.find<QWidget>("sendFeedback");
        QVERIFY(feedback);
        feedback->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == feedback; }));
        takeAccessibilityEvents();
        closeDialogOver(&f.window());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == feedback; }));
        finishLayout();
        // Qt tells the view (whose events only a platform bridge hears); the
        // control of its scene is told after it.
        if (feedback->window()->graphicsProxyWidget()) {
            QString lastFocus;
            QVERIFY(waitUntil([&] {
                for (const SeenEvent &e : takeAccessibilityEvents()) {
                    if (e.type == QAccessible::Focus)
                        lastFocus = e.name;
                }
                return !lastFocus.isEmpty();
            }));
            QCOMPARE(lastFocus, nameOf(feedback));
        }
        QStringList focused;
        std::function<void(QAccessibleInterface *, int)> focusedIn = [&](QAccessibleInterface *i,
                                                                         int depth) {
            if (!i || depth > 60)
                return;
            if (i->state().focused && i->object())
                focused << i->object()->objectName() + " " + i->object()->metaObject()->className();
            for (int c = 0; c < i->childCount(); ++c)
                focusedIn(i->child(c), depth + 1);
        };
        focusedIn(QAccessible::queryAccessibleInterface(&f.window()), 0);
        QCOMPARE(focused,
                 QStringList{"sendFeedback " + QString(feedback->metaObject()->className())});
        QAccessibleInterface *to = QAccessible::queryAccessibleInterface(&f.window());
        for (int depth = 0; to && to->focusChild() && depth < 60; ++depth) {
            QAccessibleInterface *next = to->focusChild();
            if (next->object() == to->object())
                break;
            to = next;
        }
        QVERIFY(to);
        QCOMPARE(to->object(), feedback);
    }

    // No container takes the focus in a control's place, nor is heard as
    // focused: from the start, through a change of the home page's state,
    // a Tab, and a dialog closed over the window.
    void focusOnControlsOnly_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(420, 800), QSize(600, 900), QSize(1000, 700),
                                 QSize(1280, 800), QSize(1920, 1080)})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
                << size;
    }
    void focusOnControlsOnly()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        // What holds the focus, and every element heard as focused.
        auto check = [&](const QString &when) {
            QStringList wrong;
            QWidget *control = scaling_view::focusedControl();
            const bool scaled = qobject_cast<QGraphicsView *>(control) != nullptr;
            if (control && !scaled && !(control->focusPolicy() & Qt::TabFocus))
                wrong << "holds the focus: " + control->objectName();
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i,
                                                                        int depth) {
                if (!i || depth > 60)
                    return;
                if (i->state().focused && i->object() &&
                    (i->object() != control || i->text(QAccessible::Name).isEmpty()))
                    wrong << "heard focused: " + i->object()->objectName() + " (" +
                                 i->object()->metaObject()->className() + ")";
                for (int c = 0; c < i->childCount(); ++c)
                    walk(i->child(c), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(qApp), 0);
            return wrong.isEmpty() ? QString() : when + ": " + wrong.join(", ");
        };
        QVERIFY(f.waitForState(State::Entry));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        finishLayout();
        QCOMPARE(check("entry"), QString());
        f.setStore(kStoreID, "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        finishLayout();
        QCOMPARE(check("shell"), QString());
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &f.window(), Qt::Key_Tab);
        finishLayout();
        QVERIFY(scaling_view::focusedControl() &&
                !qobject_cast<QGraphicsView *>(scaling_view::focusedControl()));
        QCOMPARE(check("tab"), QString());
        closeDialogOver(&f.window());
        if (QTest::currentTestFailed())
            return;
        finishLayout();
        QCOMPARE(check("after a dialog"), QString());
    }

    // A screen reader is told the pixels a control of a scaled page is
    // painted on. Drawn 1.25 times as large, a control whose top falls
    // between two pixels was told half a pixel lower than painted and so a
    // pixel past its list's bottom edge, where the two edges meet: a real
    // window's walk found the focused card outside its list.
    void scaledControlsToldWhereTheyArePainted_data()
    {
        QTest::addColumn<int>("top");    // of the card in its list, logical pixels
        QTest::addColumn<int>("height"); // of the card
        QTest::newRow("top between pixels, bottom on the list's") << 2 << 98;
        QTest::newRow("top and bottom between pixels") << 6 << 90;
        QTest::newRow("top on the list's") << 0 << 50;
    }
    void scaledControlsToldWhereTheyArePainted()
    {
        QFETCH(int, top);
        QFETCH(int, height);
        accessibility::install();
        QWidget window;
        window.resize(500, 375);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *holder = new scaling_view::Holder(&window);
        auto *list = new QWidget(holder);
        list->setGeometry(0, 8, 400, 100);
        auto *card = new QPushButton(QStringLiteral("Card"), list);
        card->setGeometry(0, top, 400, height);
        auto *view = new scaling_view::ScaledPage(&window, QStringLiteral("scaled"));
        outer->addWidget(view);
        view->embed(holder, &window);
        view->place(QSizeF(400, 300), 1.25);
        drainEvents();

        const auto told = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->rect();
        };
        const QPoint origin = view->viewport()->mapToGlobal(QPoint(0, 0));
        // The painted rows: from the one the top falls on to the one the bottom ends on.
        const int first = int(std::floor((8 + top) * 1.25));
        const int end = int(std::ceil((8 + top + height) * 1.25));
        QCOMPARE(told(card), QRect(origin + QPoint(0, first), QSize(500, end - first)));
        QVERIFY2(told(list).contains(told(card)),
                 qPrintable(QStringLiteral("card told at y %1..%2, its list at %3..%4")
                                .arg(told(card).top())
                                .arg(told(card).bottom())
                                .arg(told(list).top())
                                .arg(told(list).bottom())));
    }

    // At window widths that scale the pages into a scene, the tree still
    // reaches the page's controls.
    void scaledPagesReachable()
    {
        AppFixture f(QSize(1000, 700));
        QVERIFY(f.waitForState(State::Entry));
        bool found = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != &f.window())
                continue;
            // Walk down from the window only: the scene's widgets must hang
            // under the scaling view.
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i,
                                                                        int depth) {
                if (!i || depth > 60)
                    return;
                if (i->object() && i->object()->objectName() == "loginStoreOwnerButton")
                    found = true;
                for (int c = 0; c < i->childCount(); ++c)
                    walk(i->child(c), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(top), 0);
        }
        QVERIFY(found);
        QVERIFY(unnamedControls().isEmpty());
    }
};

VANTRO_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
