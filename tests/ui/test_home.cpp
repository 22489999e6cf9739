/*
 * Qt Test cases that drive the app's Home widget through its three states: Checking (a progress
 * ring while the saved session is checked), Entry (the sign-in buttons) and Shell (side bar plus a
 * routed screen). init() resets the data, then each test may seed a saved session or pass a
 * startup hook, builds an AppFixture, waits for a state and finds widgets by object name. Further
 * cases cover logical-width scaling at window breakpoints, the syncRequested signal after
 * rebuilds, merging of two quick route changes, and a screen that switches the route from its own
 * callback.
 */
#include "app_fixture.h"
#include "await.h"
#include "test_env.h"

#include "app/page_stack.h"
#include "app/route.h"
#include "app/scale_layer.h"
#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "schema/invoice_schema.h"
#include "schema/store_schema.h"
#include "views/components/placeholder_screen.h"
#include "views/components/sidebar_menu.h"
#include "widget/my_circular_progress_indicator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>

using namespace vantro_test;
using State = Home::State;

namespace {
// What the owner's saved sign-in does at start: the stored store becomes current.
void resumeStoredStore(Providers &providers)
{
    // Only the first stored row is used; with an empty table the provider is left alone and no
    // listener is notified.
    const auto rows = await(DBHelper::rawQuery(QStringLiteral("SELECT * FROM stores")));
    if (rows.isEmpty())
        return;
    // The store is assigned before notifyListeners so listeners already read the new store.
    providers.storeProvider().store =
        std::make_shared<StoreSchema>(StoreSchema::fromMap(rows.first()));
    providers.storeProvider().notifyListeners();
}

// Reads the class name through Qt's meta-object; with no current screen it returns an empty
// string, which never equals a class name such as "Dashboard".
QString screenClass(Home *home)
{
    return home->screen() ? QString::fromLatin1(home->screen()->metaObject()->className())
                          : QString();
}
} // namespace

class TestHome : public QObject
{
    Q_OBJECT

private slots:
    // Resetting before every test keeps a saved session or a dropped table from leaking into the
    // next one.
    void init() { resetData(); }

    void firstStartShowsRingThenEntry()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        // stateHistory lists every state in order, so the exact list also proves nothing came
        // between Checking and Entry.
        QCOMPARE(f.stateHistory(), QList<State>({State::Checking, State::Entry}));
        // loginResult is an optional: false means the check answered with no usable owner session,
        // not that it is still pending.
        QCOMPARE(f.home()->loginResult(), std::optional<bool>(false));
        for (const char *name :
             {"createStoreButton", "loginStoreOwnerButton", "loginEmployeeButton"})
            QVERIFY2(f.find<QPushButton>(name) && f.find<QPushButton>(name)->isVisible(), name);
        // The ring belongs to the checking page alone.
        QVERIFY(!f.find<MyCircularProgressIndicator>("progressIndicator")->isVisible());
    }

    void checkingPageShowsRingOnly()
    {
        // A check that has not answered yet: the first build.
        AppFixture f;
        // Built by hand and inspected at once, before the check can answer, so it is still in
        // Checking.
        Home home(f.providers());
        QCOMPARE(home.state(), State::Checking);
        home.resize(1280, 800);
        home.show();
        auto *ring = home.findChild<MyCircularProgressIndicator *>();
        QVERIFY(ring && ring->isVisible() && ring->isAnimating());
        // The entry buttons and side bar do not exist yet at all, rather than being hidden.
        QVERIFY(!home.findChild<QPushButton *>("loginStoreOwnerButton"));
        QVERIFY(!home.sideBar());
    }

    void savedOwnerSessionShowsShellWithDashboard()
    {
        AppFixture::saveOwnerSession("s1", "Corner Shop");
        // resumeStoredStore is handed to the fixture so the saved store becomes current during
        // start-up.
        AppFixture f(QSize(1280, 800), false, resumeStoredStore);
        QVERIFY(f.waitForState(State::Shell));
        // Straight from the ring to the shell: no entry screen in between.
        QCOMPARE(f.stateHistory(), QList<State>({State::Checking, State::Shell}));
        QCOMPARE(f.home()->route(), QString("/"));
        QCOMPARE(screenClass(f.home()), QString("Dashboard"));
        QVERIFY(f.home()->sideBar()->isVisible());
        QCOMPARE(f.find<QLabel>("storeName")->text(), QString("Corner Shop"));
    }

    void savedEmployeeSessionShowsEntry()
    {
        // A saved employee session alone does not reach the shell; the check still reports false.
        AppFixture::saveEmployeeSession("e1");
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        QCOMPARE(f.home()->loginResult(), std::optional<bool>(false));
    }

    void failingCheckShowsEntry()
    {
        // The session table cannot be read: the check fails with a database error.
        await(DBHelper::rawQuery("SELECT 1"));
        // The drop goes straight through a QSqlQuery on DBHelper's connection, after a query has
        // already been awaited through DBHelper.
        QSqlQuery(DBHelper::database()).exec("DROP TABLE login");
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        QCOMPARE(f.home()->loginResult(), std::optional<bool>(false));
    }

    void signInFromEntryShowsShell()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QCOMPARE(screenClass(f.home()), QString("Dashboard"));
        // Once the shell is up, the entry widget is gone and entry() returns null.
        QVERIFY(!f.home()->entry());
    }

    void logicalWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("logicalWidth");
        QTest::addColumn<bool>("sideBar");
        // Each row gives the window width, the width Home is laid out at, and whether the side bar
        // shows; e.g. a 1000 window lays out at 800 without a side bar, while 1300 keeps its width
        // and gets one.
        QTest::newRow("600: resize, no side bar") << 600 << 600 << false;
        QTest::newRow("1000: laid out at 800, no side bar") << 1000 << 800 << false;
        QTest::newRow("1300: resize, side bar") << 1300 << 1300 << true;
        QTest::newRow("3000: laid out at 2460, side bar") << 3000 << 2460 << true;
    }

    void logicalWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, logicalWidth);
        QFETCH(bool, sideBar);
        AppFixture f(QSize(windowWidth, 900));
        QVERIFY(f.waitForState(State::Entry));
        // The entry screen is laid out at the logical width too.
        QCOMPARE(f.home()->width(), logicalWidth);
        QCOMPARE(f.find("entry")->width(), logicalWidth);

        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QVERIFY(f.waitIdle());
        Home *home = f.home();
        QCOMPARE(home->width(), logicalWidth);
        QCOMPARE(home->sideBar()->isVisible(), sideBar);
        // The side bar takes a fixed 250, the content area the rest: at 1300 that leaves 1050.
        QCOMPARE(home->contentArea()->width(), sideBar ? logicalWidth - 250 : logicalWidth);
        if (sideBar)
            QCOMPARE(home->sideBar()->width(), 250);
        // Without the side bar the dashboard offers it as a drawer.
        const QToolButton *menu = f.find<QToolButton>("menuButton");
        QCOMPARE(menu && menu->isVisible(), !sideBar);
        // The scaled layout still fills the window.
        const LogicalSize size = f.window().scaleLayer().logicalSize();
        QCOMPARE(size.width, logicalWidth);
        // The scale maps the logical width back to the window: 2460 × 1.2195 rounds to 3000, and
        // 800 × 1.25 gives 1000.
        QCOMPARE(qRound(size.scale * logicalWidth), windowWidth);
    }

    void crossingBreakpointsKeepsTheScreen()
    {
        AppFixture f(QSize(1300, 800));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        f.home()->changeRoute("/product", {});
        QVERIFY(f.waitIdle());
        // QPointer turns null if the screen is deleted, so each pass proves the same screen
        // survives the breakpoint crossing.
        QPointer<QWidget> screen = f.home()->screen();
        for (const int width : {1000, 600, 3000, 1300}) {
            f.resize(width, 800);
            QVERIFY2(screen && f.home()->screen() == screen, qPrintable(QString::number(width)));
            QCOMPARE(f.home()->width(),
                     ScaleLayer::logicalSizeFor(width, ScaleLayer::appBreakpoints()).width);
        }
    }

    void everyRebuildAsksForASyncReplay()
    {
        AppFixture f;
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QVERIFY(f.waitIdle());
        Home *home = f.home();
        // The spy is attached only after the shell is idle, so the first build is not counted.
        QSignalSpy spy(home, &Home::syncRequested);

        home->changeRoute("/product", {});
        QTRY_COMPARE(spy.count(), 1);
        // The signal carries the current store ID as its first argument.
        QCOMPARE(spy.last().first().toString(), QString("s1"));

        f.providers().themeProvider().setMode(true);
        QTRY_COMPARE(spy.count(), 2);

        f.providers().storeProvider().notifyListeners();
        QTRY_COMPARE(spy.count(), 3);

        // A burst of resizes asks once.
        for (const int width : {1210, 1250, 1290, 1330, 1370})
            f.window().resize(width, 800);
        QTRY_COMPARE(spy.count(), 4);
        QVERIFY(!home->rebuildPending());
        QCOMPARE(spy.count(), 4);
        // syncRequestCount also counts requests made before the spy was attached, hence at least 4
        // rather than exactly.
        QCOMPARE(home->syncRequestCount() >= 4, true);
    }

    void syncReplayWithoutStoreHasNoStoreID()
    {
        AppFixture f;
        QVERIFY(f.waitForState(State::Entry));
        QSignalSpy spy(f.home(), &Home::syncRequested);
        // Even on the entry screen with no store, a theme change still triggers a sync request.
        f.providers().themeProvider().setMode(false);
        QTRY_COMPARE(spy.count(), 1);
        // With no current store the ID argument is an empty string.
        QCOMPARE(spy.last().first().toString(), QString());
    }

    void routeSwitchTakesTheLastOfTwo()
    {
        AppFixture f;
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        QVERIFY(f.waitIdle());
        Home *home = f.home();
        QSignalSpy rebuilt(home, &Home::rebuilt);
        const QVariantMap first{{"page", "product"}};
        // The detail of an invoice is opened with the invoice itself.
        const QVariantMap second{
            {"genInvoiceID", "INV-7"},
            {"invoice", QVariant::fromValue(std::make_shared<InvoiceSchema>())}};
        // Two route changes back to back give a single rebuild; the first route and its data are
        // dropped.
        home->changeRoute("/product_detail", first);
        home->changeRoute("/invoice_detail", second);
        QTRY_COMPARE(rebuilt.count(), 1);
        QCOMPARE(home->route(), QString("/invoice_detail"));
        QCOMPARE(screenClass(home), QString("InvoiceDetailScreen"));
        // The screen receives the second map unchanged, invoice pointer included.
        QCOMPARE(qobject_cast<Screen *>(home->screen())->routeData(), second);
        QCOMPARE(home->sideBar()->currentRoute(), std::optional<QString>("/invoice_detail"));
    }

    void screensSwitchFromTheirOwnCallback()
    {
        // A screen that switches the route from its own slot is deleted safely afterwards.
        AppFixture f;
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(State::Shell));
        auto *screen = qobject_cast<Screen *>(f.home()->screen());
        QVERIFY(screen);
        QPointer<QWidget> old = screen;
        // changeRoute() returns a callable that the screen uses itself; right after the call the
        // old screen must still exist, because deleting it inside its own call stack would be
        // unsafe.
        screen->changeRoute()("/customers", {});
        QCOMPARE(old.isNull(), false);
        QTRY_COMPARE(screenClass(f.home()), QString("CustomersScreen"));
        // The old screen is deleted only later, from the event loop, once the new one is in place.
        QTRY_VERIFY(old.isNull());
    }
};

// TestHome declares Q_OBJECT inside this .cpp, so the generated test_home.moc is included here.
VANTRO_TEST_MAIN(TestHome)
#include "test_home.moc"
