#include "app_fixture.h"
#include "customer_fixture.h"
#include "paint_record.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"
#include "way_out_check.h"

#include "app/page_stack.h"
#include "app/route.h"
#include "app/start_screen.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "helper/settings.h"
#include "views/components/form_page.h"
#include "views/components/record_grid_view.h"
#include "views/components/screen.h"
#include "views/message/screen/chat_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vantro_test;
using State = Home::State;

namespace {
struct Switch
{
    QString route;
    QVariantMap data;
    int calls = 0;
};

ChangeRoute recorder(Switch &last)
{
    return [&last](const QString &route, const QVariantMap &data) {
        last.route = route;
        last.data = data;
        ++last.calls;
    };
}

const QVariantMap kProduct{{"productID", "p1"}, {"productName", "Soap"}};

// The rows of the route table as tests open them: a name, the route and its
// data, the screen it builds, whether the screen receives the data, and
// where the system back action leads.
struct RouteRow
{
    const char *name;
    QString route;
    QVariantMap data;
    QString screen;
    bool receivesData;
    QString backRoute;
    QVariantMap backData;
};

QList<RouteRow> routeRows()
{
    QList<RouteRow> rows;
    const QVariant product = QVariant::fromValue(kProduct);
    const auto row = [&rows](const char *name, const QString &route, const QVariantMap &data,
                             const char *screen, bool receives, const char *back,
                             const QVariantMap &backData = {}) {
        rows.append({name, route, data, QString(screen), receives, QString(back), backData});
    };
    const QVariantMap some{{"id", "x1"}};
    row("suppliers", "/suppliers", some, "SuppliersScreen", false, "/");
    row("supplier form from the list", "/supplier_edit_screen", {{"type", 0}, {"page", "supplier"}},
        "SupplierEditScreen", true, "/suppliers");
    row("supplier form from the purchase", "/supplier_edit_screen",
        {{"type", -1}, {"page", "purchase"}, {"purchase", "pu1"}}, "SupplierEditScreen", true,
        "/purchase_edit_screen", {{"purchase", "pu1"}});
    row("invoices", "/invoice", {}, "InvoiceScreen", false, "/");
    row("orders", "/order", {}, "OrderScreen", false, "/");
    // The product in progress goes back with the system back action too.
    row("unit form", "/unit_edit_screen", {{"product", product}}, "UnitEditScreen", true,
        "/product_edit_screen", {{"product", product}});
    row("unit form for a new product", "/unit_edit_screen", {}, "UnitEditScreen", true,
        "/product_edit_screen");
    row("products", "/product", {}, "ProductScreen", false, "/");
    row("product detail from a card", "/product_detail",
        {{"product", product}, {"page", "product"}}, "ProductDetailScreen", true, "/product");
    row("product detail from a notification", "/product_detail",
        {{"product", product}, {"page", "notification"}}, "ProductDetailScreen", true,
        "/notification");
    row("product form from the purchase", "/product_edit_screen",
        {{"purchase", "pu1"}, {"page", "purchase"}}, "ProductEditScreen", true,
        "/purchase_edit_screen");
    row("new product", "/product_edit_screen", {{"page", "product"}}, "ProductEditScreen", true,
        "/product");
    row("new product without page", "/product_edit_screen", {}, "ProductEditScreen", true,
        "/product");
    row("new product, null product", "/product_edit_screen",
        {{"page", "product"}, {"product", QVariant()}}, "ProductEditScreen", true, "/product");
    row("product edit", "/product_edit_screen", {{"product", product}, {"page", "product"}},
        "ProductEditScreen", true, "/product_detail", {{"product", product}});
    row("product search", "/product_search", {}, "ProductSearchScreen", false, "/product");
    row("pos", "/pos", {}, "POSScreen", false, "/");
    row("pos search", "/pos_search", {}, "POSSearchScreen", false, "/pos");
    row("invoice detail", "/invoice_detail", {{"genInvoiceID", "INV-1"}}, "InvoiceDetailScreen",
        true, "/invoice");
    row("order detail", "/order_detail", {{"genInvoiceID", "INV-2"}}, "OrderDetailScreen", true,
        "/order");
    row("invoice payment", "/invoice_edit_screen", {{"invoice", "INV-3"}}, "InvoiceEditScreen",
        true, "/invoice");
    row("categories", "/category", {}, "CategoryScreen", false, "/");
    row("category form from the product form", "/category_edit_screen",
        {{"product", product}, {"page", "product"}}, "CategoryEditScreen", true,
        "/product_edit_screen", {{"product", product}});
    row("category form from a new product", "/category_edit_screen", {{"page", "product"}},
        "CategoryEditScreen", true, "/product_edit_screen");
    row("category form from the list", "/category_edit_screen", {{"page", "category"}},
        "CategoryEditScreen", true, "/category");
    row("customers", "/customers", {}, "CustomersScreen", false, "/");
    row("customer form", "/customer_edit_screen", {{"type", 0}}, "CustomerEditScreen", true,
        "/customers");
    row("employees", "/employees", {}, "EmployeeScreen", false, "/");
    row("employee form", "/employee_edit_screen", {}, "EmployeeEditScreen", true, "/employees");
    row("employee permissions", "/employee_permission_screen", {{"employeeID", "e1"}},
        "EmployeePermissionScreen", true, "/employees");
    row("store", "/store", {}, "StoreScreen", false, "/");
    row("store form", "/store_edit_screen", {}, "StoreEditScreen", false, "/");
    row("purchases", "/purchase", {}, "PurchaseScreen", false, "/");
    row("purchase form", "/purchase_edit_screen", {{"product", product}}, "PurchaseEditScreen",
        true, "/purchase");
    row("purchase detail", "/purchase_detail", {{"purchaseID", "pu1"}}, "PurchaseDetailScreen",
        true, "/purchase");
    row("general ledger", "/statistics/general_ledger", {}, "GeneralLedgerScreen", false, "/");
    row("purchase ledger", "/statistics/purchase_ledger", {}, "PurchaseLedgerScreen", false, "/");
    row("sales ledger", "/statistics/sales_ledger", {}, "SalesLedgerScreen", false, "/");
    row("profit and loss", "/statistics/profit_loss", {}, "ProfitAndLossScreen", false, "/");
    row("backup", "/backup", {}, "BackupScreen", false, "/");
    row("notifications", "/notification", {}, "NotificationScreen", false, "/");
    row("messages", "/message", {}, "Message", false, "/");
    row("chat", "/chatbox", {{"customerID", "c1"}, {"uniqueID", "u1"}}, "ChatBox", true,
        "/message");
    row("dashboard", "/", {}, "Dashboard", false, "/");
    row("unknown name", "/prodcut", some, "Dashboard", false, "/");
    row("names are case-sensitive", "/Product", {}, "Dashboard", false, "/");
    return rows;
}

// How a screen is opened on the records seedEveryList stores, where the
// route table's own data does not show them: the record a list hands to
// its detail screen, or the text typed into a search.
struct Opening
{
    QVariantMap data;
    QString typed;
};

// One record of every kind a screen lists, of the signed-in store, in the
// local tables and in the service double alike (orders and messages live on
// the service only), dated today for the dashboard's figures.
QHash<QString, Opening> seedEveryList(ServiceDouble &service)
{
    const auto put = [&service](const QString &table, const QString &key, const QVariantMap &row) {
        await(DBHelper::insert(table, row));
        service.records[table].insert(row.value(key).toString(), row);
    };
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The double serves a token's records by the store it names.
    put("stores", "storeID", {{"storeID", kProductStore}, {"storeName", "Corner Shop"}});
    seedCategory(&service, "c1", "Soaps");
    seedUnit(&service, "u1", "Bar");
    // At its alert quantity: a notification too.
    const QVariantMap product = productRow("p1", "c1", "Soap", "1", "2.5");
    seedProduct(&service, product);
    put("customers", "customerID", customerRow("c1", kProductStore, "Ada"));
    put("suppliers", "supplierID", supplierRow("s1", "Dock Supplies"));
    put("employees", "employeeID",
        {{"employeeID", "e1"},
         {"storeID", kProductStore},
         {"employee", "Bola"},
         {"mobile", "0803"},
         {"gender", "Male"},
         {"email", "bola@shop.test"},
         {"address", "2 Main St"},
         {"productPerm", 1},
         {"createdAt", "January 1, 2024 9:00 AM"}});
    const QVariantMap purchase = purchaseRow("pu1", "s1", "10.0", "10.0", "0.0", today);
    put("purchases", "purchaseID", purchase);
    put("purchase_products", "ppID", purchaseLine("pp1", "g-pu1", "p1", "4", "2.5", "0"));
    QVariantMap invoice{{"invoiceID", "i1"},
                        {"storeID", kProductStore},
                        {"employeeID", "emp-1"},
                        {"genInvoiceID", "INV-1"},
                        {"amount", "5.0"},
                        {"totalPaid", "5.0"},
                        {"balanceLeft", "0.0"},
                        {"note", ""},
                        {"customerName", "Ada"},
                        {"customerID", "c1"},
                        {"dateRecord", today},
                        {"seen", 1},
                        {"paid", 1},
                        {"createdAt", "January 1, 2024 9:00 AM"}};
    const QVariantMap line{{"invoiceProductID", "ip1"},
                           {"invoiceID", "i1"},
                           {"storeID", kProductStore},
                           {"productID", "p1"},
                           {"productName", "Soap"},
                           {"sellingPrice", "2.5"},
                           {"tax", "0"},
                           {"categoryID", "c1"},
                           {"genInvoiceID", "INV-1"},
                           {"costPrice", "1"},
                           {"dateRecord", today},
                           {"itemsSelected", "2"},
                           {"createdAt", "January 1, 2024 9:00 AM"}};
    put("invoices", "invoiceID", invoice);
    put("invoice_products", "invoiceProductID", line);
    invoice.insert("products", QVariantList{line});
    const QVariantMap order{{"invoiceID", "o1"},
                            {"genInvoiceID", "INV-2"},
                            {"amount", "5.0"},
                            {"createdAt", "March 1, 2024 9:15 AM"},
                            {"paid", 0},
                            {"seen", 1},
                            {"store", QVariantMap{{"storeID", kProductStore}}},
                            {"customer", QVariantMap{{"name", "Ada"}, {"address", "1 Main St"}}},
                            {"products", QVariantList{line}}};
    service.records["orders"].insert("o1", order);
    addChatMessage(service, {{"senderType", "customer"},
                             {"storeID", kProductStore},
                             {"storeName", "Corner Shop"},
                             {"customerID", "c1"},
                             {"customerName", "Ada"},
                             {"uniqueID", "u1"},
                             {"message", "Do you sell soap?"}});

    const auto header =
        std::make_shared<PurchaseProductSchema>(PurchaseProductSchema::fromMap(purchase));
    return {
        {"/product_detail",
         {{{"product",
            QVariant::fromValue(std::make_shared<ProductSchema>(ProductSchema::fromMap(product)))},
           {"page", "product"}},
          {}}},
        {"/purchase_detail",
         {{{"purchaseID", "pu1"},
           {"invoiceID", "INV-pu1"},
           {"supplierID", "s1"},
           {"genID", "g-pu1"},
           {"date", today},
           {"purchase", QVariant::fromValue(header)}},
          {}}},
        {"/invoice_detail",
         {{{"genInvoiceID", "INV-1"},
           {"invoice",
            QVariant::fromValue(std::make_shared<InvoiceSchema>(InvoiceSchema::fromMap(invoice)))}},
          {}}},
        {"/order_detail",
         {{{"genInvoiceID", "INV-2"},
           {"invoice", QVariant::fromValue(OrderPtr(
                           std::make_shared<InvoiceSchema>(OrderProvider::orderFromMap(order))))}},
          {}}},
        {"/product_search", {{}, "Soap"}},
        {"/pos_search", {{}, "Soap"}},
    };
}

// Where the focus of a keyboard user can sit in the screen's list: on the
// first card shown in a grid (itself, or its first control where the card
// does not take the focus), else on a grid shown, else on an item view that
// shows rows (the conversation, a report's table), else on the last control
// that takes the focus on a scrolling page (which scrolls to whatever takes
// it); null when none.
QWidget *focusedListPart(QWidget *screen)
{
    const auto takesFocus = [](QWidget *w) {
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    RecordGridView *shownGrid = nullptr;
    for (RecordGridView *grid : screen->findChildren<RecordGridView *>()) {
        if (!grid->isVisible())
            continue;
        if (!shownGrid)
            shownGrid = grid;
        for (QWidget *card : grid->cards()) {
            if (!card->isVisible())
                continue;
            if (takesFocus(card))
                return card;
            for (QWidget *w : card->findChildren<QWidget *>()) {
                if (takesFocus(w))
                    return w;
            }
        }
    }
    if (shownGrid)
        return shownGrid;
    for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            return view;
    }
    for (QScrollArea *area : screen->findChildren<QScrollArea *>()) {
        QWidget *page = area->widget();
        if (!area->isVisible() || !page)
            continue;
        QWidget *last = nullptr;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (takesFocus(w))
                last = w;
        }
        if (last)
            return last;
    }
    return nullptr;
}

// What focusedListPart found: "card" (on a card of a grid or a control of
// it), "grid", "rows" (another item view), "page" or "none".
QString partKind(QWidget *part)
{
    if (!part)
        return "none";
    if (qobject_cast<RecordGridView *>(part))
        return "grid";
    for (QWidget *w = part->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<RecordGridView *>(w))
            return "card";
    }
    return qobject_cast<QAbstractItemView *>(part) ? "rows" : "page";
}
} // namespace

class TestRoutes : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void table_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("receivesData");
        QTest::addColumn<QString>("backRoute");
        QTest::addColumn<QVariantMap>("backData");
        for (const RouteRow &row : routeRows())
            QTest::newRow(row.name) << row.route << row.data << row.screen << row.receivesData
                                    << row.backRoute << row.backData;
    }

    void table()
    {
        QFETCH(QString, route);
        QFETCH(QVariantMap, data);
        QFETCH(QString, screen);
        QFETCH(bool, receivesData);
        QFETCH(QString, backRoute);
        QFETCH(QVariantMap, backData);

        Providers providers;
        Switch last;
        std::unique_ptr<RouteScope> scope(
            MRoute::setScreen(providers, route, {recorder(last)}, data));
        QCOMPARE(QString(scope->screen()->metaObject()->className()), screen);
        // Every routed screen (placeholders too) is a Screen.
        auto *routed = qobject_cast<Screen *>(scope->screen());
        QVERIFY(routed);
        QCOMPARE(routed->routeData(), receivesData ? data : QVariantMap());
        // Every screen can switch the route (the store page's "Edit" does).
        QVERIFY(routed->changeRoute());
        routed->changeRoute()("/pos", {});
        QCOMPARE(last.route, QString("/pos"));

        // The system back action, as a person gives it.
        scope->show();
        QTest::keyClick(scope->screen(), Qt::Key_Escape);
        QCOMPARE(last.route, backRoute);
        QCOMPARE(last.data, backData);
        QCOMPARE(MRoute::backTarget(route, data).route, backRoute);
    }

    void everyRouteIsInTheTable()
    {
        // The rows above cover every name of the route table.
        QStringList tested;
        for (const RouteRow &row : routeRows())
            tested << row.route;
        for (const QString &route : MRoute::routes())
            QVERIFY2(tested.contains(route), qPrintable(route));
        QCOMPARE(MRoute::routes().size(), 34);
    }

    // Every screen of the table, and every page opened above the home page,
    // offers a way back or to the menu where the side bar is hidden: laid out
    // at 800 and scaled, and narrow. (Beside the side bar the bar is the way.)
    void everyScreenOffersAWayOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("laid out at 800") << QSize(1000, 700);
        QTest::newRow("narrow") << QSize(600, 900);
    }
    void everyScreenOffersAWayOut()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        Home *home = f.home();
        // The pages as laid out: the scaled scene's own window at 1000.
        QWidget *root = f.pages().window();
        QStringList found;
        for (const RouteRow &row : routeRows()) {
            QSignalSpy rebuilt(home, &Home::rebuilt);
            home->changeRoute(row.route, row.data);
            QTRY_VERIFY(rebuilt.count() > 0);
            finishLayout();
            for (const QString &line : wayOutFindings(root, recordPainting(root)))
                found << row.route + ": " + line;
        }
        for (const char *name : {"store_registration_form", "login_form", "forgot_password_form",
                                 "reset_password_form"}) {
            QVERIFY(f.pages().pushNamed(name, {}));
            finishLayout();
            for (const QString &line : wayOutFindings(root, recordPainting(root)))
                found << QString(name) + ": " + line;
            QVERIFY(f.pages().pop());
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A screen taken down while its list (a card of it, its records shown,
    // or a control on its scrolling page) holds the focus, as its holder
    // does when it builds it anew, and a window closed with it: QWidget's
    // destructor moves the focus on, and nothing of a view already half
    // destroyed may answer the move (the sanitizer's run reports any code of
    // it that does).
    void closingAFocusedListRunsNothingOfIt_data()
    {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("screen taken down") << false;
        QTest::newRow("window closed") << true;
    }
    void closingAFocusedListRunsNothingOfIt()
    {
        QFETCH(bool, wholeWindow);
        // The owner of kProductStore, signed in with the service at hand
        // (the web shop's orders and messages live only there).
        const std::unique_ptr<ServiceDouble> service(startService(this, kProductStore));
        settings::setValue(settings::kId, kProductStore);
        const auto store = std::make_shared<StoreSchema>();
        store->storeID = kProductStore;
        store->employeeID = "emp-1";
        store->currency = "$";
        const QHash<QString, Opening> openings = seedEveryList(*service);
        // The conversation comes with the first poll.
        ChatBox::setPollIntervalForTesting(std::chrono::milliseconds(50));
        const auto restore = qScopeGuard(
            [] { ChatBox::setPollIntervalForTesting(std::chrono::milliseconds(5000)); });

        // Where the focus is put on each screen, its records shown: "card", on
        // a card of its grid (the case that once ran code of the destroyed
        // grid); "rows", in the conversation or the report's table; "page", on
        // the last control of a scrolling page: the forms, which hold no list,
        // and the pages whose records take no focus (the product's facts, the
        // order's sheet, the store's counts, the backup's data sets, the
        // dashboard's blocks); "none" where nothing but the title bar takes the
        // focus (the printed sheets of an invoice and of a purchase).
        const QMap<QString, QString> expected{
            {"BackupScreen", "page"},
            {"CategoryEditScreen", "page"},
            {"CategoryScreen", "card"},
            {"ChatBox", "rows"},
            {"CustomerEditScreen", "page"},
            {"CustomersScreen", "card"},
            {"Dashboard", "page"},
            {"EmployeeEditScreen", "page"},
            {"EmployeePermissionScreen", "page"},
            {"EmployeeScreen", "card"},
            {"GeneralLedgerScreen", "rows"},
            {"InvoiceDetailScreen", "none"},
            {"InvoiceEditScreen", "page"},
            {"InvoiceScreen", "card"},
            {"Message", "card"},
            {"NotificationScreen", "card"},
            {"OrderDetailScreen", "page"},
            {"OrderScreen", "card"},
            {"POSScreen", "card"},
            {"POSSearchScreen", "card"},
            {"ProductDetailScreen", "page"},
            {"ProductEditScreen", "page"},
            {"ProductScreen", "card"},
            {"ProductSearchScreen", "card"},
            {"ProfitAndLossScreen", "rows"},
            {"PurchaseDetailScreen", "none"},
            {"PurchaseEditScreen", "page"},
            {"PurchaseLedgerScreen", "rows"},
            {"PurchaseScreen", "card"},
            {"SalesLedgerScreen", "rows"},
            {"StoreEditScreen", "page"},
            {"StoreScreen", "page"},
            {"SupplierEditScreen", "page"},
            {"SuppliersScreen", "card"},
            {"UnitEditScreen", "card"},
        };
        QMap<QString, QString> reached;
        for (const RouteRow &row : routeRows()) {
            if (reached.contains(row.screen))
                continue; // one opening of each screen
            const Opening opening = openings.value(row.route, {row.data, {}});
            Providers providers;
            providers.storeProvider().store = store;
            QPointer<QWidget> window = new QWidget;
            window->resize(1280, 800);
            auto *layout = new QVBoxLayout(window);
            QPointer<RouteScope> scope = MRoute::setScreen(
                providers, row.route, {[](const QString &, const QVariantMap &) {}}, opening.data,
                window);
            layout->addWidget(scope);
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            if (!opening.typed.isEmpty())
                QTest::keyClicks(scope->screen()->findChild<QLineEdit *>(), opening.typed);
            QVERIFY(waitForLoadsToEnd());
            // The records come in their own time: until the screen shows its part.
            const QString wanted = expected.value(row.screen);
            waitUntil([&] { return partKind(focusedListPart(scope->screen())) == wanted; });
            QPointer<QWidget> held = focusedListPart(scope->screen());
            reached.insert(row.screen, partKind(held));
            if (held) {
                held->setFocus(Qt::TabFocusReason);
                QVERIFY2(held->hasFocus(), row.name);
            }
            if (wholeWindow)
                delete window;
            else
                delete scope;
            QVERIFY2(!held && !scope, row.name);
            QVERIFY(waitForLoadsToEnd());
            drainEvents();
            delete window;
        }
        QCOMPARE(reached, expected);
    }

    void backActionSwitchesAndNeverClosesTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("side bar") << 1280;
        QTest::newRow("scaled") << 1000;
    }

    void backActionSwitchesAndNeverClosesTheWindow()
    {
        QFETCH(int, width);
        AppFixture f(QSize(width, 800));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        Home *home = f.home();
        const auto go = [&](const QString &route, const QVariantMap &data) {
            QSignalSpy rebuilt(home, &Home::rebuilt);
            home->changeRoute(route, data);
            QTRY_VERIFY(rebuilt.count() > 0);
        };
        const auto expectRoute = [&](const QString &route) {
            QTRY_COMPARE(home->route(), route);
            QVERIFY(f.window().isVisible());
            QCOMPARE(f.pages().depth(), 1);
        };

        // Escape inside the screen.
        go("/product_detail",
           {{"product", QVariant::fromValue(kProduct)}, {"page", "notification"}});
        QTest::keyClick(home->screen(), Qt::Key_Escape);
        expectRoute("/notification");
        QVERIFY(f.waitIdle());

        // Alt+Left reaching the window itself.
        go("/pos_search", {});
        QTest::keyClick(&f.window(), Qt::Key_Left, Qt::AltModifier);
        expectRoute("/pos");
        QVERIFY(f.waitIdle());

        // The Back key on the side bar's side of the page.
        go("/customer_edit_screen", {{"type", 0}});
        QTest::keyClick(home, Qt::Key_Back);
        expectRoute("/customers");
        QVERIFY(f.waitIdle());

        // The mouse's back button over the screen.
        go("/chatbox", {{"customerID", "c1"}});
        QTest::mouseClick(home->screen(), Qt::BackButton);
        expectRoute("/message");
        QVERIFY(f.waitIdle());

        // On the dashboard it leads to the dashboard again.
        go("/", {});
        QTest::keyClick(home->screen(), Qt::Key_Escape);
        QTest::keyClick(&f.window(), Qt::Key_Escape);
        QVERIFY(f.waitIdle());
        expectRoute("/");
        QCOMPARE(QString(home->screen()->metaObject()->className()), QString("Dashboard"));
        QVERIFY(f.window().isVisible());
    }

    void entryChoicesOpenFormPagesThatCloseOnBack()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        const auto open = [&](const char *button) -> FormPage * {
            QTest::mouseClick(f.find<QPushButton>(button), Qt::LeftButton);
            return qobject_cast<FormPage *>(f.pages().top());
        };

        FormPage *form = open("loginStoreOwnerButton");
        QVERIFY(form);
        QCOMPARE(f.pages().pageNames(), QStringList({"/", "login_form"}));
        QCOMPARE(form->heading(), QString("Login as Owner"));
        QCOMPARE(form->args().value("type").toString(), QString("store"));
        QTest::keyClick(form, Qt::Key_Escape);
        QCOMPARE(f.pages().pageNames(), QStringList({"/"}));

        form = open("loginEmployeeButton");
        QCOMPARE(form->heading(), QString("Login as Employee"));
        QTest::mouseClick(form->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QCOMPARE(f.pages().pageNames(), QStringList({"/"}));

        form = open("createStoreButton");
        QCOMPARE(f.pages().pageNames(), QStringList({"/", "store_registration_form"}));
        QCOMPARE(form->args().value("type").toString(), QString("store"));
        QTest::mouseClick(form, Qt::BackButton);
        QCOMPARE(f.pages().pageNames(), QStringList({"/"}));

        // On the entry screen itself the back action does nothing.
        QTest::keyClick(&f.window(), Qt::Key_Escape);
        QTest::keyClick(f.find("entry"), Qt::Key_Escape);
        QVERIFY(f.waitIdle());
        QVERIFY(f.window().isVisible());
        QCOMPARE(f.home()->state(), State::Entry);
        QCOMPARE(f.pages().depth(), 1);
    }

    void namedPagesExist()
    {
        AppFixture f;
        for (const char *name : {"store_registration_form", "login_form", "forgot_password_form",
                                 "reset_password_form"}) {
            QWidget *page = f.pages().pushNamed(name, {});
            QVERIFY2(page && f.pages().top() == page, name);
            QVERIFY(f.pages().pop());
        }
        QVERIFY(!f.pages().pop()); // the home page stays
        QCOMPARE(f.pages().depth(), 1);
    }
};

VANTRO_TEST_MAIN(TestRoutes)
#include "test_routes.moc"
