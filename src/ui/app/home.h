#pragma once

#include "constants/constants.h"

#include "app/back_action.h"
#include "app/opener_mark.h"
#include "helper/change_route.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class Entry;
class MyCircularProgressIndicator;
class Providers;
class QStackedLayout;
class RouteScope;
class SideBarMenu;

// The home page "/": a progress ring while the saved sign-in is checked, the
// entry screen while no store is known, else the shell (side bar beside the
// content area). changeRoute is the one way screens switch the content area.
class Home : public QWidget, public SystemBackHandler
{
    Q_OBJECT
public:
    enum class State { Checking, Entry, Shell };
    Q_ENUM(State)

    // The side bar shows beside the content from this logical width on.
    static constexpr int kSideBarMinWidth = Constants::kSideBarMinWidth;

    explicit Home(Providers &providers, QWidget *parent = nullptr);
    ~Home() override;

    State state() const { return m_state; }
    const QString &route() const { return m_route; }
    const QVariantMap &routeData() const { return m_routeData; }
    // True while a rebuild is scheduled (a burst of resizes settling, say).
    bool rebuildPending() const { return m_rebuildTimer.isActive(); }
    std::optional<bool> loginResult() const { return m_loginResult; }

    // Keeps the data, then the route; the content area follows at the next rebuild.
    void changeRoute(const QString &route, const QVariantMap &data);
    ChangeRoute changeRouteCallback();

    // Sync replays asked for so far (one per rebuild).
    int syncRequestCount() const { return m_syncRequests; }

    QWidget *contentArea() const { return m_contentArea; }
    RouteScope *routeScope() const;
    // The screen the content area shows.
    QWidget *screen() const;
    SideBarMenu *sideBar() const;
    Entry *entry() const;

    bool handleSystemBack() override;

signals:
    void syncRequested(const QString &storeID);
    void stateChanged(Home::State state);
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild(int delayMs = 0);
    void rebuild();
    void requestSync();
    void applyShellLayout();
    void showState(State state);
    QCoro::Task<> checkSavedSignIn();

    Providers &m_providers;
    std::optional<bool> m_loginResult;
    QString m_route = QStringLiteral("/");
    QVariantMap m_routeData;
    quint64 m_routeGeneration = 0;
    quint64 m_builtGeneration = 0;
    QString m_builtRoute;
    // The control of each route's screen that opened the next one.
    QHash<QString, OpenerMark> m_openers;
    int m_syncRequests = 0;
    State m_state = State::Checking;
    QTimer m_rebuildTimer;

    QStackedLayout *m_stack;
    QWidget *m_checkingPage;
    QWidget *m_entryHolder;
    QWidget *m_shell;
    QWidget *m_contentArea;
    QPointer<Entry> m_entry;
    QPointer<SideBarMenu> m_sideBar;
    QPointer<RouteScope> m_scope;
};
