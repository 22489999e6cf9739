#include "app_fixture.h"
#include "await.h"
#include "customer_fixture.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "app/scale_layer.h"
#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/db_helper.h"
#include "models/login_model.h"
#include "views/components/form_page.h"
#include "views/components/record_grid_view.h"
#include "views/components/screen.h"
#include "widget/scaling_view.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace vantro_test;
using State = Home::State;

namespace {

// Invoices of the product fixture's store in the local tables.
void storeInvoices(int count)
{
    DbBatch batch;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0'));
        batch.insert("invoices", {{"invoiceID", id},
                                  {"storeID", kProductStore},
                                  {"employeeID", kProductStore},
                                  {"genInvoiceID", QStringLiteral("Q7rT%1").arg(id)},
                                  {"amount", "38.5"},
                                  {"totalPaid", "20"},
                                  {"balanceLeft", "18.5"},
                                  {"note", ""},
                                  {"customerName", "Walking Customer"},
                                  {"customerID", "W"},
                                  {"dateRecord", "2024-01-02"},
                                  {"createdAt", "2024-01-02 09:30"},
                                  {"seen", 0},
                                  {"paid", 0},
                                  {"delivered", 0},
                                  {"dispatched", 0}});
    }
    await(DBHelper::transaction(batch));
}

void storeProducts(int count)
{
    seedCategory(nullptr, "c1", "Drinks");
    DbBatch batch;
    for (int i = 0; i < count; ++i)
        batch.insert("products",
                     productRow(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), "c1",
                                QStringLiteral("Product %1").arg(i), "20", "1.5"));
    await(DBHelper::transaction(batch));
}

// A list screen: its route, the records it lists and its grid's name.
struct ListCase
{
    QString route;
    QString grid;
    int records = 0;
    std::function<void(int)> seed;
};

// Presses a key as the keyboard does: on the window that has the focus,
// which hands it to the focused control (through a scaled scene too).
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// The row whose card holds the focus, or -1.
int focusedRow(RecordGridView *grid)
{
    QWidget *focus = scaling_view::focusedControl();
    if (!focus || !grid->model())
        return -1;
    for (int row = qMax(0, grid->firstVisibleRow()); row <= grid->lastVisibleRow(); ++row) {
        QWidget *card = grid->cardFor(grid->model()->index(row, 0));
        if (card && (card == focus || card->isAncestorOf(focus)))
            return row;
    }
    return -1;
}

// Where the widget is painted on the screen: through every scaled scene
// it lies in.
QRect paintedRect(const QWidget *w)
{
    const QPointF topLeft = w->mapToGlobal(QPointF(0, 0));
    const QPointF bottomRight = w->mapToGlobal(QPointF(w->width(), w->height()));
    return QRectF(topLeft, bottomRight).toAlignedRect();
}

// What is wrong with the focused card of `row`: cut by the list's edge or
// painted outside the window.
QString notWhole(RecordGridView *grid, int row, QWidget *window)
{
    QWidget *card = grid->cardFor(grid->model()->index(row, 0));
    const QRect at(card->mapTo(grid->viewport(), QPoint()), card->size());
    const QRect painted = paintedRect(card);
    const QRect shown(window->mapToGlobal(QPoint()), window->size());
    if (grid->viewport()->rect().contains(at) && shown.adjusted(-1, -1, 1, 1).contains(painted))
        return {};
    return QStringLiteral("card %1 at %2,%3 %4x%5 in a list of %6x%7, painted at %8,%9 %10x%11")
        .arg(row)
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(grid->viewport()->width())
        .arg(grid->viewport()->height())
        .arg(painted.x())
        .arg(painted.y())
        .arg(painted.width())
        .arg(painted.height());
}

// Where a rectangle of `w` is painted on the screen, mapped through the scene
// and the view of every scaled page it lies in.
QRect paintedThroughViews(const QWidget *w, QRectF rect)
{
    for (;;) {
        const QWidget *page = w->window();
        rect.translate(w->mapTo(page, QPointF(0, 0)));
        const QGraphicsProxyWidget *proxy = page->graphicsProxyWidget();
        if (!proxy)
            return rect.translated(page->mapToGlobal(QPointF(0, 0))).toAlignedRect();
        const QGraphicsView *view = proxy->scene()->views().constFirst();
        rect = view->mapFromScene(proxy->mapToScene(rect)).boundingRect();
        w = view->viewport();
    }
}

// Whether the user acts on `w`: a control that takes the keyboard or a click.
bool interactive(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() &&
           ((w->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton *>(w));
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    return QStringLiteral("%1#%2 [%3]")
        .arg(w->metaObject()->className(), w->objectName(), w->accessibleName());
}

// What of the page lies outside the layout its window chose: the page laid
// out wider than the window's logical width, or a control painted beyond the
// window's sides. Empty when the page fits.
QString outsideTheWindow(AppFixture &f)
{
    ScaleLayer &layer = f.window().scaleLayer();
    const int logical = layer.logicalSize().width;
    if (layer.content()->width() != logical)
        return QStringLiteral("the page is laid out %1 wide for a logical width of %2")
            .arg(layer.content()->width())
            .arg(logical);
    const QRect shown(f.window().mapToGlobal(QPoint()), f.window().size());
    QStringList out;
    for (QWidget *w : layer.content()->findChildren<QWidget *>()) {
        // A control scrolled out of its list is no fault; one cut by the
        // window's side is.
        if (!interactive(w) || !w->isVisibleTo(layer.content()) || w->visibleRegion().isEmpty())
            continue;
        const QRect painted = paintedThroughViews(w, QRectF(QPointF(0, 0), QSizeF(w->size())));
        if (painted.left() < shown.left() - 1 || painted.right() > shown.right() + 1)
            out << QStringLiteral("%1 painted at %2,%3 %4x%5")
                       .arg(describe(w))
                       .arg(painted.x())
                       .arg(painted.y())
                       .arg(painted.width())
                       .arg(painted.height());
    }
    return out.join('\n');
}

// Signs the store in and shows its shell, active for the keyboard.
bool openShell(AppFixture &f, bool dollars = false)
{
    if (!f.waitForState(State::Entry))
        return false;
    f.setStore(kProductStore, "Corner Shop");
    if (!f.waitForState(State::Shell))
        return false;
    if (dollars)
        f.providers().storeProvider().store->currency = "$";
    f.window().activateWindow();
    return QTest::qWaitForWindowActive(&f.window());
}

// One row a window size, named by it.
void addSizeRows(std::initializer_list<QSize> sizes)
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : sizes)
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
            << size;
}

} // namespace

Q_DECLARE_METATYPE(ListCase)

// The keyboard reaches every record of a long list in every layout: Tab and
// Shift+Tab walk the cards, loading the next page when needed, each card
// brought into view whole, and the chain of a screen comes round.
class TestScaledKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetData();
        qputenv("VANTRO_SERVICE_URL", "");
    }

    void tabWalksEveryCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ListCase>("list");
        const QList<ListCase> lists{
            {"/product", "productGrid", 150, storeProducts},
            {"/invoice", "invoiceGrid", 41, storeInvoices},
            {"/purchase", "purchaseGrid", 105,
             [](int n) {
                 seedSuppliers(nullptr, {supplierRow("S1", "Ada Supplies")});
                 seedPurchases(nullptr, purchaseRows(n, "S1"));
             }},
            {"/customers", "customerGrid", 30,
             [](int n) { seedLocalCustomers(customerRows(n, kProductStore)); }},
            {"/suppliers", "supplierGrid", 30,
             [](int n) {
                 QList<QVariantMap> rows;
                 for (int i = 0; i < n; ++i)
                     rows << supplierRow(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("Supplier %1").arg(i));
                 seedSuppliers(nullptr, rows);
             }},
        };
        for (const QSize size : {QSize(1000, 700), QSize(1280, 800), QSize(2560, 1440)}) {
            for (const ListCase &list : lists) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                             .arg(list.route.mid(1))
                                             .arg(size.width())
                                             .arg(size.height())))
                    << size << list;
            }
        }
    }
    void tabWalksEveryCard()
    {
        QFETCH(QSize, size);
        QFETCH(ListCase, list);
        list.seed(list.records);
        AppFixture f(size);
        QVERIFY(openShell(f, true));

        f.home()->changeRoute(list.route, {});
        RecordGridView *grid = nullptr;
        QVERIFY(waitUntil([&] {
            grid = f.find<RecordGridView>(list.grid);
            return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0 &&
                   grid->cardFor(grid->model()->index(0, 0));
        }));
        finishLayout();
        QWidget *window = &f.window();
        // A scaled page takes keys once its view has the window's focus (a
        // click on the page gives it).
        if (auto *view = window->findChild<QGraphicsView *>("scaleView"); view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        grid->cardFor(grid->model()->index(0, 0))->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return focusedRow(grid) == 0; }));

        // Forward to the last record, every card on the way shown whole.
        const auto walk = [&](bool forward, int goal) {
            int reached = focusedRow(grid);
            for (int pressed = 0; pressed < 4 * list.records + 40; ++pressed) {
                press(window, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
                finishLayout();
                const int row = focusedRow(grid);
                if (row < 0) {
                    QFAIL(qPrintable(QStringLiteral("Tab left the list at card %1 for %2")
                                         .arg(reached)
                                         .arg(describe(scaling_view::focusedControl()))));
                }
                reached = row;
                const QString cut = notWhole(grid, row, window);
                QVERIFY2(cut.isEmpty(), qPrintable(cut));
                if (row == goal)
                    return;
            }
            QFAIL(qPrintable(QStringLiteral("Tab stopped at card %1 of %2, on %3")
                                 .arg(reached)
                                 .arg(grid->model()->rowCount())
                                 .arg(describe(scaling_view::focusedControl()))));
        };
        walk(true, list.records - 1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(grid->model()->rowCount(), list.records);
        walk(false, 0);
    }

    // The web shop's orders and the chat's conversations: Tab from "Back"
    // walks every card and comes round to the first card again, each stop
    // named. After one round it went back and forth between "Back" and the
    // last card visited, and in the scaled layout the first Tab stopped on a
    // nameless panel.
    void serviceListTabComesRound_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("grid");
        for (const QSize size : {QSize(600, 900), QSize(1000, 700), QSize(1280, 800)}) {
            for (const auto &[route, grid] :
                 {std::pair{"/order", "orderGrid"}, std::pair{"/message", "grid"}}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                             .arg(QString(route).mid(1))
                                             .arg(size.width())
                                             .arg(size.height())))
                    << size << QString(route) << QString(grid);
            }
        }
    }
    void serviceListTabComesRound()
    {
        QFETCH(QSize, size);
        QFETCH(QString, route);
        QFETCH(QString, grid);
        ServiceDouble service;
        service.install();
        for (const QString name : {"Ada", "Bola", "Chidi"}) {
            const QString id = name.toLower();
            service.records["orders"].insert(id,
                                             {{"invoiceID", id},
                                              {"amount", "12"},
                                              {"createdAt", "March 1, 2024 9:15 AM"},
                                              {"paid", 0},
                                              {"seen", 0},
                                              {"store", QVariantMap{{"storeID", kProductStore}}},
                                              {"customer", QVariantMap{{"name", name}}},
                                              {"products", QVariantList{}}});
            addChatMessage(service, {{"senderType", "customer"},
                                     {"storeID", kProductStore},
                                     {"storeName", "Corner Shop"},
                                     {"customerID", "cust-" + id},
                                     {"customerName", name},
                                     {"uniqueID", "chat-" + id},
                                     {"message", "Is the rice in?"}});
        }
        await(LoginModel::insertDB("store", kProductStore, service.issueToken(kProductStore)));
        AppFixture f(size);
        QVERIFY(openShell(f));
        f.home()->changeRoute(route, {});
        RecordGridView *list = nullptr;
        QVERIFY(waitUntil([&] {
            list = f.find<RecordGridView>(grid);
            return list && list->isVisible() && list->model() && list->model()->rowCount() == 3 &&
                   list->cardFor(list->model()->index(2, 0));
        }));
        finishLayout();
        QWidget *window = &f.window();
        if (auto *view = window->findChild<QGraphicsView *>("scaleView"); view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        // From where the opened page leaves the keys, round twice.
        QList<int> rows;
        QStringList stops;
        for (int pressed = 0; pressed < 80 && rows.size() < 6; ++pressed) {
            press(window, Qt::Key_Tab);
            finishLayout();
            QWidget *at = scaling_view::focusedControl();
            QVERIFY2(at, "Tab left nothing with the focus");
            QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(at);
            QVERIFY2(heard && !heard->text(QAccessible::Name).isEmpty(),
                     qPrintable("a nameless stop: " + describe(at)));
            stops << describe(at);
            if (const int row = focusedRow(list);
                row >= 0 && (rows.isEmpty() || rows.last() != row))
                rows << row;
        }
        QVERIFY2(rows == (QList<int>{0, 1, 2, 0, 1, 2}), qPrintable(stops.join('\n')));
    }

    // A page stays in the layout its window's size chose, whatever it does:
    // opening a list's search sized its field from the scene's holder, which
    // grew the page into the desktop layout cut at the window's edge, and it
    // stayed so after the search closed and on the screens opened next.
    void pageStaysInItsWindow_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("invoices") << "/invoice"
                                  << "searchButton";
        QTest::newRow("customers") << "/customers"
                                   << "searchToggle";
        QTest::newRow("suppliers") << "/suppliers"
                                   << "searchToggle";
        QTest::newRow("stock history") << "/purchase"
                                       << "searchToggle";
    }
    void pageStaysInItsWindow()
    {
        QFETCH(QString, route);
        QFETCH(QString, toggle);
        AppFixture f(QSize(1000, 700));
        QVERIFY(openShell(f));
        f.home()->changeRoute(route, {});
        QAbstractButton *search = nullptr;
        QVERIFY(waitUntil([&] { return (search = f.find<QAbstractButton>(toggle)) != nullptr; }));
        finishLayout();
        QWidget *window = &f.window();
        const auto pressOn = [&](QAbstractButton *button) {
            for (int pressed = 0; pressed < 60 && scaling_view::focusedControl() != button;
                 ++pressed) {
                press(window, Qt::Key_Tab);
                finishLayout();
            }
            QCOMPARE(scaling_view::focusedControl(), button);
            press(window, Qt::Key_Return);
            finishLayout();
        };
        pressOn(search);
        QVERIFY(search->accessibleName() == "Close search");
        QString out = outsideTheWindow(f);
        QVERIFY2(out.isEmpty(), qPrintable("searching: " + out));
        pressOn(search);
        out = outsideTheWindow(f);
        QVERIFY2(out.isEmpty(), qPrintable("search closed: " + out));
        f.home()->changeRoute("/backup", {});
        QVERIFY(waitUntil([&] { return f.find<QWidget>("backupScreen"); }));
        finishLayout();
        out = outsideTheWindow(f);
        QVERIFY2(out.isEmpty(), qPrintable("backup: " + out));
    }

    // Tab from the dashboard's first stop walks every stop, "Send us your
    // feedback" among them, each press moving on, and comes round to the
    // first: in the scaled layout the page's last stop held Tab.
    void dashboardChainComesRound_data()
    {
        addSizeRows({QSize(1000, 700), QSize(1280, 800), QSize(2560, 1440)});
    }
    void dashboardChainComesRound()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        QVERIFY(openShell(f));
        QVERIFY(waitUntil([&] { return f.find<QWidget>("sendFeedback"); }));
        finishLayout();
        QWidget *window = &f.window();
        press(window, Qt::Key_Tab);
        QWidget *first = scaling_view::focusedControl();
        QVERIFY(first && first != window);
        bool feedback = false;
        for (int pressed = 0; pressed < 300; ++pressed) {
            QWidget *from = scaling_view::focusedControl();
            press(window, Qt::Key_Tab);
            finishLayout();
            QWidget *at = scaling_view::focusedControl();
            QVERIFY2(at != from, qPrintable(describe(at) + " keeps Tab"));
            feedback = feedback || at->objectName() == "sendFeedback";
            if (at == first) {
                QVERIFY(feedback);
                return;
            }
        }
        QFAIL(qPrintable("Tab never came round to " + describe(first)));
    }

    // Tab from "Back" walks every stop of a signed-out page and comes round
    // to "Back", whether the window draws the page scaled or not: unscaled,
    // it went from the submit button to the first field again.
    void signedOutChainComesRound_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("type");
        const QList<QPair<QString, QString>> pages{{"login_form", "store"},
                                                   {"login_form", "employee"},
                                                   {"forgot_password_form", "store"},
                                                   {"store_registration_form", "store"}};
        for (const QSize size : {QSize(600, 900), QSize(1000, 700)}) {
            for (const auto &[page, type] : pages)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3x%4")
                                             .arg(page, type)
                                             .arg(size.width())
                                             .arg(size.height())))
                    << size << page << type;
        }
    }
    void signedOutChainComesRound()
    {
        QFETCH(QSize, size);
        QFETCH(QString, page);
        QFETCH(QString, type);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        QWidget *form = f.pages().pushNamed(page, {{"type", type}});
        QVERIFY(form);
        finishLayout();
        QWidget *window = &f.window();
        auto *back = form->findChild<QWidget *>("backButton");
        QVERIFY(back);
        if (auto *view = window->findChild<QGraphicsView *>("scaleView"); view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        back->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == back; }));
        QStringList passed;
        for (int pressed = 0; pressed < 30; ++pressed) {
            press(window, Qt::Key_Tab);
            finishLayout();
            QWidget *at = scaling_view::focusedControl();
            if (at == back) {
                // Round every stop, the submit button last.
                QCOMPARE(passed.last(), describe(qobject_cast<FormPage *>(form)->submitButton()));
                return;
            }
            passed << describe(at);
        }
        QFAIL(qPrintable("Tab never came round to Back: " + passed.mid(0, 12).join(", ")));
    }

    // From the dashboard by keyboard alone: Tab to "Menu", Space opens the
    // drawer, Tab to "Products", Space; Tab then reaches the product cards.
    // The drawer took the focus with it when it closed, and in the scaled
    // layout Tab then went nowhere.
    void tabAfterTheDrawerReachesTheCards_data()
    {
        addSizeRows({QSize(1000, 700), QSize(600, 900)});
    }
    void tabAfterTheDrawerReachesTheCards()
    {
        QFETCH(QSize, size);
        storeProducts(8);
        AppFixture f(size);
        QVERIFY(openShell(f));
        QVERIFY(waitUntil([&] { return f.find<QWidget>("menuButton"); }));
        QWidget *window = &f.window();
        // Presses Tab until the focused control is named so.
        const auto tabTo = [&](const std::function<bool(QWidget *)> &goal) {
            for (int pressed = 0; pressed < 60; ++pressed) {
                press(window, Qt::Key_Tab);
                finishLayout();
                if (QWidget *at = scaling_view::focusedControl(); at && goal(at))
                    return true;
            }
            return false;
        };
        QVERIFY(tabTo([](QWidget *w) { return w->objectName() == "menuButton"; }));
        press(window, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return f.find<QWidget>("sideBarDrawer"); }));
        QVERIFY(tabTo([](QWidget *w) { return w->objectName() == "sideBar_products"; }));
        press(window, Qt::Key_Space);
        RecordGridView *grid = nullptr;
        QVERIFY(waitUntil([&] {
            grid = f.find<RecordGridView>("productGrid");
            return grid && grid->isVisible() && grid->model() && grid->model()->rowCount() == 8;
        }));
        QVERIFY2(tabTo([&](QWidget *) { return focusedRow(grid) >= 0; }),
                 qPrintable(describe(scaling_view::focusedControl())));
    }

    // Enter on "Search" opens the search with its field taking the keys: what
    // is typed next was lost until one more Tab (the invoices' field was
    // given the focus while still hidden).
    void searchOpensReadyForTyping_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("field");
        struct Search
        {
            const char *route;
            const char *toggle;
            const char *field;
        };
        const Search searches[] = {
            {"/pos", "searchButton", "posSearchField"},
            {"/product", "searchButton", "productSearchField"},
            {"/invoice", "searchButton", "invoiceSearch"},
            {"/customers", "searchToggle", "searchCustomer"},
            {"/suppliers", "searchToggle", "searchSupplier"},
            {"/purchase", "searchToggle", "searchPurchase"},
        };
        for (const QSize size : {QSize(1000, 700), QSize(1280, 800)}) {
            for (const Search &search : searches) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                             .arg(QString(search.route).mid(1))
                                             .arg(size.width())
                                             .arg(size.height())))
                    << size << QString(search.route) << QString(search.toggle)
                    << QString(search.field);
            }
        }
    }
    void searchOpensReadyForTyping()
    {
        QFETCH(QSize, size);
        QFETCH(QString, route);
        QFETCH(QString, toggle);
        QFETCH(QString, field);
        storeProducts(3);
        AppFixture f(size);
        QVERIFY(openShell(f, true));
        f.home()->changeRoute(route, {});
        QAbstractButton *search = nullptr;
        QVERIFY(waitUntil([&] {
            search = f.find<QAbstractButton>(toggle);
            return search && search->isVisible();
        }));
        finishLayout();
        QWidget *window = &f.window();
        if (auto *view = window->findChild<QGraphicsView *>("scaleView"); view && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
        search->setFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return scaling_view::focusedControl() == search; }));
        press(window, Qt::Key_Return);
        QWidget *box = nullptr;
        QVERIFY(waitUntil([&] {
            box = f.find<QWidget>(field);
            return box && box->isVisible();
        }));
        finishLayout();
        for (const char key : {'C', 'o', 'l'})
            QTest::keyClick(window->windowHandle(), key);
        QCOMPARE(describe(scaling_view::focusedControl()), describe(box));
        QCOMPARE(box->property("text").toString(), QString("Col"));
    }

    // A field reached by Tab marks itself focused (its style draws the ring
    // from that mark): in the scaled layout too, where the focus moves inside
    // the scene and the application's focus widget stays the view.
    void fieldShowsItsFocus_data() { addSizeRows({QSize(1000, 700), QSize(1280, 800)}); }
    void fieldShowsItsFocus()
    {
        QFETCH(QSize, size);
        AppFixture f(size);
        QVERIFY(openShell(f));
        f.home()->changeRoute("/customers", {});
        QVERIFY(waitUntil([&] { return f.find<QWidget>("customerGrid"); }));
        finishLayout();
        // The field a control lies in: itself, or the frame round it.
        const auto fieldOf = [](QWidget *w) -> QWidget * {
            for (; w; w = w->parentWidget()) {
                if (w->property("control").toString() == "field")
                    return w;
            }
            return nullptr;
        };
        // The list's search field, opened by its toggle (a list with no
        // records shows no other field).
        auto *toggle = f.find<QAbstractButton>("searchToggle");
        QVERIFY(toggle);
        toggle->click();
        finishLayout();
        QWidget *field = nullptr;
        for (int pressed = 0; pressed < 60 && !field; ++pressed) {
            press(&f.window(), Qt::Key_Tab);
            finishLayout();
            field = fieldOf(scaling_view::focusedControl());
        }
        QVERIFY2(field, "Tab reached no field");
        QVERIFY2(waitUntil([&] { return field->property("focusWithin").toBool(); }),
                 qPrintable(describe(field)));
        // And the mark goes with the focus.
        for (int pressed = 0; pressed < 60 && fieldOf(scaling_view::focusedControl()) == field;
             ++pressed) {
            press(&f.window(), Qt::Key_Tab);
            finishLayout();
        }
        QVERIFY(waitUntil([&] { return !field->property("focusWithin").toBool(); }));
    }

    // A screen reader is told where each control is painted: in the scaled
    // layout too, where the page is laid out smaller (or larger) than drawn.
    void accessibleRectIsThePaintedOne_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("route");
        for (const QSize size : {QSize(1000, 700), QSize(2560, 1440), QSize(1280, 800)}) {
            for (const char *route : {"/", "/product", "/pos"}) {
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2x%3").arg(route).arg(size.width()).arg(size.height())))
                    << size << QString(route);
            }
        }
    }
    void accessibleRectIsThePaintedOne()
    {
        QFETCH(QSize, size);
        QFETCH(QString, route);
        storeProducts(3);
        AppFixture f(size);
        QVERIFY(f.waitForState(State::Entry));
        f.setStore(kProductStore, "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        f.providers().storeProvider().store->currency = "$";
        f.home()->changeRoute(route, {});
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        finishLayout();
        // Every control the page shows, in the window or in its scaled scene.
        QList<QWidget *> controls;
        for (QWidget *w : f.window().findChildren<QWidget *>())
            controls << w;
        for (QGraphicsView *view : f.window().findChildren<QGraphicsView *>()) {
            if (!view->isVisible() || !view->scene())
                continue;
            for (QGraphicsItem *item : view->scene()->items()) {
                auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
                if (proxy && proxy->widget())
                    controls << proxy->widget()->findChildren<QWidget *>();
            }
        }
        int checked = 0;
        QStringList wrong;
        for (QWidget *w : std::as_const(controls)) {
            if (!interactive(w))
                continue;
            const QRect painted = paintedThroughViews(w, QRectF(QPointF(0, 0), QSizeF(w->size())));
            const QRect told = QAccessible::queryAccessibleInterface(w)->rect();
            ++checked;
            const QMargins off(told.left() - painted.left(), told.top() - painted.top(),
                               told.right() - painted.right(), told.bottom() - painted.bottom());
            if (qMax(qMax(qAbs(off.left()), qAbs(off.top())),
                     qMax(qAbs(off.right()), qAbs(off.bottom()))) > 2)
                wrong << QStringLiteral("%1: told %2,%3 %4x%5, painted %6,%7 %8x%9")
                             .arg(describe(w))
                             .arg(told.x())
                             .arg(told.y())
                             .arg(told.width())
                             .arg(told.height())
                             .arg(painted.x())
                             .arg(painted.y())
                             .arg(painted.width())
                             .arg(painted.height());
        }
        QVERIFY(checked > 5);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }
};

VANTRO_TEST_MAIN(TestScaledKeyboard)
#include "test_scaled_keyboard.moc"
