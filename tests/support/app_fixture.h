#pragma once

#include "app/home.h"
#include "await.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class MyApp;
class PageStack;
class Providers;
class StartScreen;

namespace vantro_test {

// A running application: its own state holders and main window, shown
// under the offscreen platform with a fixed platform brightness.
class AppFixture
{
public:
    // beforeBuild runs once the state holders exist and before the window is made.
    explicit AppFixture(QSize size = QSize(1280, 800), bool platformDark = false,
                        const std::function<void(Providers &)> &beforeBuild = {});
    ~AppFixture();

    MyApp &app() const { return *m_app; }
    Providers &providers() const;
    StartScreen &window() const;
    PageStack &pages() const;
    // The home page at the bottom of the page stack.
    Home *home() const;

    // The home page's states from its first build on.
    const QList<Home::State> &stateHistory() const { return m_states; }

    // Resizes the window and waits until its layout and rebuild have run.
    void resize(int width, int height);
    // Waits until the application is idle: no rebuild of the home page
    // pending, no load on the wire, every posted event, layout pass and
    // deferred deletion done. What an action set in motion has then
    // happened; no fixed time is waited for. False after the limit.
    bool waitIdle(int timeoutMs = 10000) const;
    // Runs the event loop until the home page is in the state.
    bool waitForState(Home::State state, int timeoutMs = 5000) const;
    // Acts out a sign-in: sets the current store, with its owner's name, and notifies.
    void setStore(const QString &storeID, const QString &storeName) const;

    // A widget of the interface by object name (the pages may live in a scaled scene).
    template<typename T = QWidget>
    T *find(const QString &objectName) const
    {
        if (T *w = pagesRoot()->template findChild<T *>(objectName))
            return w;
        return windowRoot()->template findChild<T *>(objectName);
    }

    // Saved sessions as a sign-in leaves them.
    static void saveOwnerSession(const QString &storeID, const QString &storeName);
    static void saveEmployeeSession(const QString &employeeID);

private:
    QWidget *pagesRoot() const;
    QWidget *windowRoot() const;

    std::unique_ptr<MyApp> m_app;
    QList<Home::State> m_states;
};

// Whether the window holds work that waits for a timer: a rebuild of a home
// page, a dashboard's resize that has not settled.
bool workPending(QWidget *window);
// Runs every pending layout pass and deferred deletion now, whatever the
// machine's speed: no timer is waited for.
void finishLayout();

} // namespace vantro_test
