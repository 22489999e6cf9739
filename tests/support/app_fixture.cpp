/*
 * Builds a running application for one test, tears it down, and offers waits that end on the
 * application's own state rather than on a fixed time. The constructor fixes the platform
 * brightness, lets the caller adjust the state holders, builds the start screen, records every
 * home page's states and waits for the window to be exposed. The destructor lets loads end,
 * destroys the app, drains deferred deletions and clears the brightness override. waitIdle joins
 * drainEvents, workPending and waitForLoadsToEnd, and the session helpers write straight to the
 * database through await.
 */
#include "app_fixture.h"

#include "await.h"

#include "app/my_app.h"
#include "app/page_stack.h"
#include "app/start_screen.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/db_helper.h"
#include "schema/store_schema.h"
#include "ui_actions.h"
#include "views/home/screen/dashboard.h"

#include <QTest>

namespace vantro_test {

AppFixture::AppFixture(QSize size, bool platformDark,
                       const std::function<void(Providers &)> &beforeBuild)
{
    // Set before MyApp exists, so the theme reads the fixed brightness from its first build; the
    // destructor clears it with nullopt.
    ThemeProvider::setPlatformBrightnessForTesting(platformDark);
    m_app = std::make_unique<MyApp>();
    if (beforeBuild)
        beforeBuild(m_app->providers());
    // beforeBuild has already run, so its changes to the providers are in place when the window is
    // made.
    StartScreen *w = m_app->build();
    // Record the home page's states; a new home page (after sign-out) is followed too.
    const auto follow = [this](QWidget *top) {
        auto *h = qobject_cast<Home *>(top);
        // The property marks a page already followed, so a later topChanged for the same page
        // neither records its state again nor connects stateChanged twice.
        if (h && !h->property("followedByTest").toBool()) {
            h->setProperty("followedByTest", true);
            // The history opens with the state the page has when first followed, before any
            // stateChanged arrives.
            m_states << h->state();
            QObject::connect(h, &Home::stateChanged, h, [this](Home::State s) { m_states << s; });
        }
    };
    follow(w->home());
    // follow ignores tops that are not a Home, so other pages pushed on the stack leave the
    // history untouched.
    QObject::connect(&w->pages(), &PageStack::topChanged, &w->pages(), follow);
    w->resize(size);
    w->show();
    // Only a warning: the test goes on even if the window never became exposed.
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("the test window was not exposed");
}

AppFixture::~AppFixture()
{
    // The dashboard's figure loads read the state holders: let them end first.
    waitForLoadsToEnd();
    // The app goes only after the loads have ended and before the drain, which then delivers the
    // deletions its teardown posted.
    m_app.reset();
    // Pages closed with deleteLater go now, before the next test's data.
    drainEvents();
    ThemeProvider::setPlatformBrightnessForTesting(std::nullopt);
}

Providers &AppFixture::providers() const
{
    return m_app->providers();
}

StartScreen &AppFixture::window() const
{
    return *m_app->build();
}

PageStack &AppFixture::pages() const
{
    return window().pages();
}

Home *AppFixture::home() const
{
    return window().home();
}

QWidget *AppFixture::pagesRoot() const
{
    return &pages();
}

QWidget *AppFixture::windowRoot() const
{
    return &window();
}

void AppFixture::resize(int width, int height)
{
    window().resize(width, height);
    if (!waitIdle())
        qWarning("the window did not settle after the resize");
}

bool workPending(QWidget *window)
{
    // Any single home page with a pending rebuild or dashboard with a pending resize is enough;
    // false only when none is pending.
    for (const Home *home : window->findChildren<Home *>()) {
        if (home->rebuildPending())
            return true;
    }
    for (const Dashboard *dashboard : window->findChildren<Dashboard *>()) {
        if (dashboard->resizePending())
            return true;
    }
    return false;
}

bool AppFixture::waitIdle(int timeoutMs) const
{
    const bool idle = waitUntil(
        [this] {
            // Each poll drains first, so work posted by the events just delivered is already
            // visible to the checks below.
            drainEvents();
            return !workPending(&window()) && waitForLoadsToEnd(0);
        },
        timeoutMs);
    // One more drain delivers what the last successful check may have left posted.
    drainEvents();
    return idle;
}

bool AppFixture::waitForState(Home::State state, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Read again on each pass, since the home page can be replaced, for example after
        // sign-out.
        Home *h = home();
        if (h && h->state() == state)
            return true;
        // Sleeps at most 10 ms when no event arrives, so the deadline is checked often without a
        // busy loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return false;
}

void AppFixture::setStore(const QString &storeID, const QString &storeName) const
{
    auto store = std::make_shared<StoreSchema>();
    store->storeID = storeID;
    store->storeName = storeName;
    store->owner = QStringLiteral("Ama Owusu");
    StoreProvider &holder = providers().storeProvider();
    // The store is assigned before the notify so listeners read the new one.
    holder.store = store;
    holder.notifyListeners();
}

void AppFixture::saveOwnerSession(const QString &storeID, const QString &storeName)
{
    await(DBHelper::insert(QStringLiteral("stores"),
                           {{QStringLiteral("storeID"), storeID},
                            {QStringLiteral("storeName"), storeName},
                            {QStringLiteral("email"), QStringLiteral("owner@example.com")}}));
    LoginProvider login;
    await(login.insert(QStringLiteral("store"), storeID, QStringLiteral("token-1")));
}

void AppFixture::saveEmployeeSession(const QString &employeeID)
{
    LoginProvider login;
    await(login.insert(QStringLiteral("employee"), employeeID, QStringLiteral("token-2")));
}

void finishLayout()
{
    // A layout pass can ask for another (a widget shown or resized by it).
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // User input is excluded, so no stray input event is processed in the middle of a layout.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace vantro_test
