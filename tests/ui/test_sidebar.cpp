/*
 * Qt Test suite for the side bar of the signed-in shell. Each test slot builds its own AppFixture,
 * brings it to the Shell state through openShell, and then clicks entries, changes routes, opens
 * the narrow-window drawer, flips the theme switch, signs out, or measures the header and column.
 * Widgets are never shared between slots, because init() resets the stored data first; only the
 * colour constants and the helpers in the anonymous namespace are common. Selection is observed
 * through highlighted(), which lists the entries painted in a given highlight colour. openShell
 * must reach Shell and idle before sideBar() or find() results are used.
 */
#include "app_fixture.h"
#include "await.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "models/login_model.h"
#include "views/components/side_bar_drawer.h"
#include "views/components/sidebar_entry.h"
#include "views/components/sidebar_menu.h"
#include "widget/store_logo.h"
#include "widget/toggle_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>

#include <array>
#include <functional>

using namespace vantro_test;
using State = Home::State;

namespace {
// These are compared with exact QColor equality, alpha included. highlight() picks the light or
// dark pair by its dark flag, so any change to the theme colours must be copied here.
const QColor kHighlightLight(0xFF041E36);
const QColor kPanelLight(0xFF0D47A1);
const QColor kPanelDark(0xFF212121);
const QColor kHighlightDark(0xFF000000);

// A signed-in shell on the dashboard.
void openShell(AppFixture &f)
{
    // A QVERIFY failure inside this void helper only returns from the helper. QtTest records the
    // failure, but the calling test carries on.
    f.setStore("s1", "Corner Shop");
    QVERIFY(f.waitForState(State::Shell));
    // waitIdle lets pending work settle, so the side bar's entries and geometry are final before
    // callers read them.
    QVERIFY(f.waitIdle());
}

void switchTo(Home *home, const QString &route)
{
    // The spy is created before changeRoute so that a rebuilt signal emitted synchronously is
    // still counted.
    QSignalSpy rebuilt(home, &Home::rebuilt);
    home->changeRoute(route, {});
    // QTRY_VERIFY keeps processing events and polls until the rebuild is seen or its default
    // timeout expires.
    QTRY_VERIFY(rebuilt.count() > 0);
}

// Returns the caption of every entry whose surfaceColor equals the given colour. The list is empty
// when nothing matches and has several items if several entries are highlighted, so a comparison
// with a one-item list also catches a double highlight.
QStringList highlighted(const SideBarMenu *menu, const QColor &highlight)
{
    QStringList texts;
    for (const SideBarEntry *entry : menu->entries()) {
        if (entry->surfaceColor() == highlight)
            texts << entry->text();
    }
    return texts;
}
} // namespace

// QtTest runs the private slots in declaration order and calls init() before each test function
// and each data row.
class TestSideBar : public QObject
{
    Q_OBJECT

private slots:
    // Resets stored stores and sessions so that no state from one test or row leaks into the next.
    void init() { resetData(); }

    void entriesSwitchTheContentArea()
    {
        AppFixture f;
        openShell(f);
        Home *home = f.home();
        // texts and routes run parallel to entries by index. For example, index 1 is the caption
        // "Add Stock" and must lead to "/purchase".
        const QStringList texts{
            "Dashboard",      "Add Stock",    "Backup & Restore", "Categories", "Customers",
            "Employees",      "Invoices",     "Products",         "Suppliers",  "Profit and Loss",
            "General Ledger", "Sales Ledger", "Purchase Ledger"};
        const QStringList routes{"/",
                                 "/purchase",
                                 "/backup",
                                 "/category",
                                 "/customers",
                                 "/employees",
                                 "/invoice",
                                 "/product",
                                 "/suppliers",
                                 "/statistics/profit_loss",
                                 "/statistics/general_ledger",
                                 "/statistics/sales_ledger",
                                 "/statistics/purchase_ledger"};
        const QList<SideBarEntry *> entries = home->sideBar()->entries();
        // Fixes the entry count at the 13 that both parallel lists assume.
        QCOMPARE(entries.size(), 13);
        // Clicked from the last to the first, so every click changes the route.
        home->changeRoute("/pos", {{"x", 1}});
        // The walk starts on /pos, which has no entry, and goes backwards, so each click targets a
        // route different from the current one. The first click, index 12, moves from /pos to
        // /statistics/purchase_ledger.
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            QCOMPARE(entries[i]->text(), texts[i]);
            // Looking the entry up by its objectName through the fixture must return this very
            // widget, so entry names are unique.
            QVERIFY(f.find<SideBarEntry>(entries[i]->objectName()) == entries[i]);
            QSignalSpy rebuilt(home, &Home::rebuilt);
            QTest::mouseClick(entries[i], Qt::LeftButton);
            QTRY_VERIFY(rebuilt.count() > 0);
            QCOMPARE(home->route(), routes[i]);
            // The {"x", 1} data given with /pos must not survive: an entry click always sends an
            // empty map.
            QCOMPARE(home->routeData(), QVariantMap());
            // The side bar is the same panel, now highlighting the clicked entry.
            QCOMPARE(home->sideBar()->entries()[i], entries[i]);
            QCOMPARE(highlighted(home->sideBar(), kHighlightLight), QStringList({texts[i]}));
        }
    }

    // Each row gives a route, whether the fixture starts dark, and the caption expected in
    // highlight. An empty caption means no entry is highlighted, as on /pos, /order and a detail
    // screen.
    void highlight_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("entry");
        QTest::newRow("dashboard") << "/" << false << "Dashboard";
        QTest::newRow("sales ledger") << "/statistics/sales_ledger" << false << "Sales Ledger";
        QTest::newRow("pos") << "/pos" << false << "";
        QTest::newRow("orders") << "/order" << false << "";
        QTest::newRow("a detail screen") << "/product_detail" << false << "";
        QTest::newRow("dark dashboard") << "/" << true << "Dashboard";
        QTest::newRow("dark products") << "/product" << true << "Products";
        QTest::newRow("dark pos") << "/pos" << true << "";
    }

    void highlight()
    {
        QFETCH(QString, route);
        QFETCH(bool, dark);
        QFETCH(QString, entry);
        // At 1280 wide the fixed side bar is shown, while the 600-wide tests use the drawer. The
        // second argument starts the fixture dark.
        AppFixture f(QSize(1280, 800), dark);
        openShell(f);
        switchTo(f.home(), route);
        const SideBarMenu *menu = f.home()->sideBar();
        // For the "dark products" row, Products must be kHighlightDark and every other entry
        // kPanelDark.
        const QColor highlight = dark ? kHighlightDark : kHighlightLight;
        const QColor panel = dark ? kPanelDark : kPanelLight;
        QCOMPARE(menu->panelColor(), panel);
        QCOMPARE(highlighted(menu, highlight),
                 entry.isEmpty() ? QStringList() : QStringList{entry});
        // When entry is empty, no caption equals it, so every entry must show the panel colour.
        for (const SideBarEntry *e : menu->entries()) {
            if (e->text() != entry)
                QCOMPARE(e->surfaceColor(), panel);
        }
    }

    void drawerOnNarrowWindows()
    {
        // At 600 wide the fixed bar is hidden, and the menu is reached only through menuButton.
        AppFixture f(QSize(600, 900));
        openShell(f);
        QVERIFY(!f.home()->sideBar()->isVisible());
        QTest::mouseClick(f.find<QToolButton>("menuButton"), Qt::LeftButton);
        auto *drawer = f.find<SideBarDrawer>("sideBarDrawer");
        QVERIFY(drawer && drawer->isVisible());
        // The drawer has no current route: nothing is highlighted.
        SideBarMenu *menu = drawer->menu();
        // currentRoute is optional; in the drawer it holds no value at all, not merely an
        // unmatched route.
        QCOMPARE(menu->currentRoute(), std::nullopt);
        QVERIFY(highlighted(menu, kHighlightLight).isEmpty());
        // The drawer's header sits 48 below the top, against 0 in the fixed bar as checked in
        // header().
        QCOMPARE(menu->headerTopMargin(), 48);
        QCOMPARE(menu->height(), 900);
        // Below the margin the store's name stands clear of the first entry.
        vantro_test::finishLayout();
        auto *name = menu->findChild<QLabel *>("storeName");
        // Both points are mapped into menu->widget() coordinates, so they share one frame even if
        // the menu has scrolled. The gap must be at least 16 pixels.
        const int nameBottom = name->mapTo(menu->widget(), QPoint(0, name->height())).y();
        const int firstTop = menu->entryFor("/")->mapTo(menu->widget(), QPoint()).y();
        QVERIFY2(
            firstTop - nameBottom >= 16,
            qPrintable(
                QString("name ends at %1, entries start at %2").arg(nameBottom).arg(firstTop)));

        // A click beside the panel closes it; an entry closes it and switches.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(500, 400));
        // find returns null only once the drawer is gone, not merely hidden.
        QTRY_VERIFY(!f.find<SideBarDrawer>("sideBarDrawer"));
        QTest::mouseClick(f.find<QToolButton>("menuButton"), Qt::LeftButton);
        drawer = f.find<SideBarDrawer>("sideBarDrawer");
        // A second drawer is opened because the first was destroyed by the outside click.
        QTest::mouseClick(drawer->menu()->entryFor("/product"), Qt::LeftButton);
        QTRY_COMPARE(f.home()->route(), QString("/product"));
        QTRY_VERIFY(!f.find<SideBarDrawer>("sideBarDrawer"));
    }

    // Opened from the keyboard, the drawer's first entry takes the focus (not
    // the scrim, which shows none); closed by the back key or by a click
    // beside it, the drawer gives the focus back to the menu button (the
    // focus once stayed on a hidden entry, then was nowhere).
    void drawerGivesTheFocusBack()
    {
        AppFixture f(QSize(600, 900));
        openShell(f);
        // Focus changes and key clicks are only delivered reliably to an active window, and
        // focusWidget() is read from it below.
        f.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window()));
        auto *button = f.find<QToolButton>("menuButton");
        // Both closing ways run the same open, check and close cycle. Escape goes to whatever
        // holds the focus, which should be the drawer's entry.
        const auto closeBy = std::array<std::function<void(SideBarDrawer *)>, 2>{
            [](SideBarDrawer *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
            [](SideBarDrawer *drawer) {
                // The point (500, 400) lies beside the panel, on the drawer's area outside the
                // menu.
                QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(500, 400));
            }};
        for (const auto &close : closeBy) {
            // A tab-reason focus imitates reaching the button by keyboard, which the drawer uses
            // to choose its first focus.
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(waitUntil([&] { return button->hasFocus(); }));
            QTest::keyClick(button, Qt::Key_Space);
            auto *drawer = f.find<SideBarDrawer>("sideBarDrawer");
            QVERIFY(drawer && drawer->isVisible());
            QWidget *first = QApplication::focusWidget();
            // On failure, the message names the class of the focused widget, or "none".
            QVERIFY2(first && drawer->menu()->isAncestorOf(first),
                     first ? first->metaObject()->className() : "none");
            QVERIFY(first->isVisible());
            close(drawer);
            QTRY_VERIFY(!f.find<SideBarDrawer>("sideBarDrawer"));
            // The cast makes both arguments QWidget pointers so QTRY_COMPARE can compare them.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
        }
    }

    void themeSwitch()
    {
        AppFixture f;
        openShell(f);
        // A reference to the provider, read after each click for mode and getMode().
        ThemeProvider &theme = f.providers().themeProvider();
        auto *toggle = f.find<ToggleSwitch>("themeSwitch");
        auto *label = f.find<QLabel>("themeModeLabel");
        QCOMPARE(label->text(), QString("Light Mode"));
        QVERIFY(!toggle->isChecked());

        QTest::mouseClick(toggle, Qt::LeftButton);
        // Starting light, one click sets mode 1 and the next sets it back to 0.
        QCOMPARE(theme.mode, 1);
        QVERIFY(theme.getMode());
        QCOMPARE(label->text(), QString("Dark Mode"));
        QVERIFY(toggle->isChecked());
        QCOMPARE(f.home()->sideBar()->panelColor(), kPanelDark);
        QCOMPARE(f.home()->sideBar()->entryFor("/")->surfaceColor(), kHighlightDark);
        // The whole interface changes colours: pages are black in dark mode.
        QCOMPARE(f.pages().palette().color(QPalette::Window), QColor(Qt::black));
        QTRY_COMPARE(f.home()->palette().color(QPalette::Window), QColor(Qt::black));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(theme.mode, 0);
        QCOMPARE(label->text(), QString("Light Mode"));
        QTRY_COMPARE(f.home()->palette().color(QPalette::Window), QColor(0xFFF5F5F5));
    }

    // However the switch is switched, the theme follows its state: the
    // keyboard's space bar, a screen reader's toggle action.
    void themeSwitchByKeyboardAndToggleAction()
    {
        AppFixture f;
        openShell(f);
        ThemeProvider &theme = f.providers().themeProvider();
        auto *toggle = f.find<ToggleSwitch>("themeSwitch");
        // The space key toggles the switch as a keyboard press does, once it holds the focus.
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(theme.mode, 1);
        QVERIFY(toggle->isChecked());
        QCOMPARE(f.find<QLabel>("themeModeLabel")->text(), QString("Dark Mode"));

        // Fetched again by name so the accessible interface comes from the widget currently named
        // themeSwitch.
        toggle = f.find<ToggleSwitch>("themeSwitch");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        // The accessibility toggle action must change the theme just as a click does, so mode is
        // polled back to 0.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(theme.mode, 0);
        QVERIFY(!f.find<ToggleSwitch>("themeSwitch")->isChecked());
        QCOMPARE(f.find<QLabel>("themeModeLabel")->text(), QString("Light Mode"));
    }

    // The entries are named by their captions, "&" and all, and an "&"
    // makes no keyboard shortcut.
    void entryNamesKeepTheirAmpersand()
    {
        AppFixture f;
        openShell(f);
        SideBarEntry *backup = f.home()->sideBar()->entryFor("/backup");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(backup);
        // The accessible name keeps the literal "&" of the caption.
        QCOMPARE(iface->text(QAccessible::Name), QString("Backup & Restore"));
        QCOMPARE(iface->role(), QAccessible::Button);
        // An empty shortcut shows the "&" set up no mnemonic.
        QVERIFY(backup->shortcut().isEmpty());
    }

    void switchFollowsADarkPlatform()
    {
        AppFixture f(QSize(1280, 800), true);
        openShell(f);
        QVERIFY(f.find<ToggleSwitch>("themeSwitch")->isChecked());
        QCOMPARE(f.find<QLabel>("themeModeLabel")->text(), QString("Dark Mode"));
        // When the fixture starts dark, mode is -1 while the switch still shows checked and "Dark
        // Mode".
        QCOMPARE(f.providers().themeProvider().mode, -1);
    }

    void signOutReturnsToTheEntryScreen()
    {
        // The owner session is saved before the fixture exists, so it is present when the app
        // starts.
        AppFixture::saveOwnerSession("s1", "Corner Shop");
        AppFixture f;
        openShell(f);
        // The QPointer becomes null once the shell's Home is deleted, which the wait below relies
        // on.
        QPointer<Home> shellHome = f.home();
        // The red bar says what it does, across the panel.
        auto *signOut = f.find<QAbstractButton>("signOutButton");
        QCOMPARE(signOut->text(), QString("Logout"));
        QCOMPARE(signOut->width(), f.find<QWidget>("signOutBar")->width());
        QTest::mouseClick(signOut, Qt::LeftButton);
        QTRY_VERIFY(shellHome.isNull());
        QVERIFY(f.waitForState(State::Entry));
        // After sign-out the page stack holds only "/".
        QCOMPARE(f.pages().pageNames(), QStringList({"/"}));
        QVERIFY(!f.providers().storeProvider().store);
        // selectDB resolving to false means no stored login remains.
        QVERIFY(!await(LoginModel::selectDB()));
        // The new home page went through the check again.
        QCOMPARE(f.stateHistory().mid(f.stateHistory().size() - 2),
                 QList<State>({State::Checking, State::Entry}));
        // There is no way back to the shell.
        QTest::keyClick(&f.window(), Qt::Key_Escape);
        // waitIdle lets the Escape be handled before the state and window are checked.
        QVERIFY(f.waitIdle());
        QCOMPARE(f.home()->state(), State::Entry);
        // Escape on the entry screen neither leaves Entry nor hides the window.
        QVERIFY(f.window().isVisible());
    }

    void failedSignOutKeepsTheShell()
    {
        AppFixture f;
        openShell(f);
        // Dropping the login table makes the sign-out's database work fail.
        QSqlQuery(DBHelper::database()).exec("DROP TABLE login");
        QPointer<Home> home = f.home();
        // Wait for the failure itself, then look at what it left.
        static bool failed = false;
        failed = false;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                // The OR keeps the flag true once the message is seen. Other messages are
                // swallowed while this handler is installed.
                failed = failed || text.startsWith(QLatin1String("sign-out failed"));
            });
        QTest::mouseClick(f.find<QAbstractButton>("signOutButton"), Qt::LeftButton);
        const bool seen = waitUntil([] { return failed; });
        // The previous handler is restored before QVERIFY, so a failing check does not leave this
        // one in place.
        qInstallMessageHandler(previous);
        QVERIFY(seen);
        QVERIFY(home);
        QCOMPARE(home->state(), State::Shell);
        QVERIFY(f.providers().storeProvider().store);
    }

    void header()
    {
        AppFixture f;
        // The name carries markup, an "&" and enough length to test plain-text display and
        // shrinking together.
        f.setStore("s1",
                   "<b>Corner</b> Shop & Co. with a rather long name that must shrink to fit");
        QVERIFY(f.waitForState(State::Shell));
        auto *name = f.find<QLabel>("storeName");
        // Plain text makes "<b>" show literally instead of being rendered as bold.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QVERIFY(name->text().startsWith("<b>Corner</b>"));
        // The long name must shrink below 22 pixels but not below 12, while "Mini" stays at 22.
        QVERIFY(name->font().pixelSize() < 22);
        QVERIFY(name->font().pixelSize() >= 12);
        QCOMPARE(f.home()->sideBar()->headerTopMargin(), 0);
        // No logo: the placeholder picture.
        QVERIFY(f.find<StoreLogo>("storeLogo")->showsPlaceholder());

        f.setStore("s2", "Mini");
        QTRY_COMPARE(name->text(), QString("Mini"));
        QCOMPARE(name->font().pixelSize(), 22);
    }

    // Each row gives the window height, the expected scrollable column height and the entries area
    // height. At 700 the column of 760 is taller than the window and scrolls, while at 1000 it
    // stops at 960.
    void columnHeights_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("entries");
        QTest::newRow("700 high: scrolls") << 700 << 760 << 540;
        QTest::newRow("800 high: fits") << 800 << 800 << 550;
        QTest::newRow("900 high") << 900 << 900 << 650;
        QTest::newRow("1000 high") << 1000 << 960 << 700;
    }

    void columnHeights()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, column);
        QFETCH(int, entries);
        AppFixture f(QSize(1280, windowHeight));
        openShell(f);
        SideBarMenu *menu = f.home()->sideBar();
        QCOMPARE(menu->height(), windowHeight);
        QCOMPARE(menu->columnHeight(), column);
        QCOMPARE(menu->widget()->height(), column);
        QCOMPARE(menu->entriesHeight(), entries);
        QCOMPARE(menu->entryFor("/")->parentWidget()->height(), entries);
        // Where the column fits, the mode switch and sign-out show whole on the first view.
        if (column <= windowHeight) {
            for (const char *name : {"themeSwitch", "signOutBar"}) {
                auto *control = menu->findChild<QWidget *>(name);
                // The control's rectangle, in viewport coordinates, must lie wholly inside the
                // viewport.
                const QRect shown(control->mapTo(menu->viewport(), QPoint()), control->size());
                QVERIFY2(menu->viewport()->rect().contains(shown), name);
            }
        }
    }
};

// Entry point for the TestSideBar slots. The .moc include follows because this Q_OBJECT class is
// declared in a .cpp file.
VANTRO_TEST_MAIN(TestSideBar)
#include "test_sidebar.moc"
