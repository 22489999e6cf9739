#pragma once

#include "helper/change_route.h"
#include "helper/delay.h"
#include "helper/permission_helper.h"
#include "widget/image_chooser.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

class ChangeNotifier;
class Providers;
class QPushButton;

// The base of every screen: the routed screens of the home page's content
// area and the pages of the page stack alike.
//
// What it holds:
//   providers()    the state holders (also m_providers for subclasses);
//   changeRoute()  the callback that switches the content area to another
//                  route (empty for pages outside the content area);
//   routeData()    the map the screen was opened with (route data or page args).
//
// Rebuilding on change: watch(holder) for every state holder the screen shows.
// However many notifications arrive in one turn of the event loop, refresh()
// runs once, after them. The constructor calls nothing for you: a subclass
// builds its widgets and then calls refresh() itself for the first fill.
//
// Requests: a screen sends each request to the service or the database
// through guardedRequest(), which takes care of what every such request
// needs around it:
//
//     QCoro::Task<> MyForm::save()            // a member coroutine
//     {
//         if (!validateForm())
//             co_return;
//         const QString name = m_name->text();  // read the fields before awaiting
//         UnitProvider &units = m_providers.unitProvider();
//         // Named locals, not temporaries, in a co_await (GCC 12 frees
//         // temporaries of a co_await expression twice).
//         const auto send = [&units, name] { return units.save(name); };
//         auto request = guardedRequest("saving the unit", send, kRequestPause);
//         const std::optional<bool> saved = co_await request;
//         if (!saved)
//             co_return;  // closed meanwhile, or failed with its message shown
//         if (*saved) ...  // the page is still open here: use `this` freely
//     }
//
//   - the busy state starts (setBusyButton() / disableWhileBusy() say what it
//     disables) and ends on every path while the screen exists;
//   - the optional pause (the design's 200 ms before a request is sent) runs
//     through helper/delay, so tests control it;
//   - the screen is checked before sending and after the answer: a screen
//     closed meanwhile sends nothing or shows nothing (the request's own
//     effects, a sign-in say, still stand);
//   - an exception is caught, logged with the `what` text, and shown as
//     "An error occurred".
// The result is empty when the screen closed or the request failed; then the
// caller must not touch `this` any more. Otherwise it holds the request's value
// (true for a request without one).
//
// A save after which the form leaves goes through guardedSave() instead, with
// a test of its answer that says it was stored. From that answer on the form
// takes no second save, also while it still reads or waits before it goes
// (the stock history read again, the store read back): the busy state holds
// until the screen has left, and guardedRequest() sends nothing more.
//
// The request is a callable that starts the task, so that nothing is sent
// before the pause and the check: QCoro tasks start as soon as they are made.
// Capture values and references to long-lived objects in it, never `this`'s
// fields by reference.
class Screen : public QWidget
{
    Q_OBJECT
public:
    Providers &providers() const { return m_providers; }
    const ChangeRoute &changeRoute() const { return m_changeRoute; }
    const QVariantMap &routeData() const { return m_routeData; }

    // True while the screen is shown where it was put: a page still in its
    // page stack, a routed screen its owner has not hidden on the way out.
    // A closed screen may still exist for a moment, and then must not act.
    bool isOpen() const;
    bool isBusy() const { return m_busy; }
    // True once a save was answered and the screen is on its way out.
    bool isLeaving() const { return m_leaving; }

    // Requests started through guardedRequest() and not yet ended, over all
    // screens. Tests wait for it to reach 0 instead of waiting a fixed time.
    static int runningRequests();

protected:
    Screen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
           QWidget *parent = nullptr);

    // Calls refresh() (coalesced) whenever the holder notifies.
    void watch(ChangeNotifier &holder);
    // Rebuilds what the screen shows from the holders it watches.
    virtual void refresh() {}
    // Asks for refresh() once the current turn of the event loop is over
    // (several asks in one turn give one refresh).
    void scheduleRefresh() { m_refreshTimer.start(); }

    // The busy state: the button is disabled and shows the busy caption (or
    // `caption`, for work that is not the button's own); the other controls
    // are disabled. Its own caption comes back at the end.
    void setBusyButton(QPushButton *button, const QString &busyCaption);
    void disableWhileBusy(QWidget *widget) { m_busyDisabled.append(widget); }
    void setBusy(bool busy, const QString &caption = QString());

    // A short message at the bottom of the screen.
    void showMessage(const QString &text, bool ok);
    // A request that failed outright: logged, and the general error message shown.
    void showFailure(const char *what, std::exception_ptr error);

    // Asks whether the signed-in person holds the area's permission (a
    // guarded request); a refusal shows the action's refusal text. False
    // also when the screen closed or the check failed (its message shown).
    QCoro::Task<bool> permitted(QString area, PermissionHelper::Action action);

    // A picture button's pick: the chooser of the run, then the chosen file
    // read once and made fit to be stored; a refused file is said at the
    // bottom. The screen is busy while the file is read, so no save goes out
    // without it, and only the newest pick gives its picture: an older one
    // still being read gives none. None too when cancelled, refused, when a
    // save is running, or when the screen went meanwhile.
    QCoro::Task<std::optional<PickedPictureFile>> pickPicture(ImageChooser::Source source);

    template<typename>
    struct TaskValue;
    template<typename T>
    struct TaskValue<QCoro::Task<T>>
    {
        using raw = T;
        using type = std::conditional_t<std::is_void_v<T>, bool, T>;
    };
    template<typename Send>
    using RequestValue = typename TaskValue<std::invoke_result_t<Send &>>::type;

    // See the class comment. A member coroutine: its parameters are taken by value.
    template<typename Send>
    QCoro::Task<std::optional<RequestValue<Send>>>
    guardedRequest(const char *what, Send send, std::chrono::milliseconds pause = {});
    // guardedRequest() for a save the form leaves after: when `stored` says
    // the answer stored it, the screen is leaving from then on (see the class
    // comment). `stored` takes the request's value.
    template<typename Send, typename Stored>
    QCoro::Task<std::optional<RequestValue<Send>>>
    guardedSave(const char *what, Send send, Stored stored, std::chrono::milliseconds pause = {});
    // The screen is on its way out: busy until it has left; no more requests.
    void beginLeaving();

    Providers &m_providers;
    ChangeRoute m_changeRoute;
    QVariantMap m_routeData;

private:
    // Counts a request for as long as its coroutine runs.
    class RequestCount
    {
    public:
        RequestCount() { ++s_running; }
        ~RequestCount() { --s_running; }
        RequestCount(const RequestCount &) = delete;
        RequestCount &operator=(const RequestCount &) = delete;
    };

    // The checks around a request; false when the caller must stop. Both end
    // the busy state where they stop a request.
    static bool openBeforeSending(const QPointer<Screen> &self);
    static bool finishRequest(const QPointer<Screen> &self, const char *what,
                              std::exception_ptr error);

    QTimer m_refreshTimer;
    QPointer<QPushButton> m_busyButton;
    QString m_busyCaption;
    QString m_idleCaption;
    QList<QPointer<QWidget>> m_busyDisabled;
    bool m_busy = false;
    bool m_leaving = false;
    int m_picks = 0;        // picks that chose a file, the newest last
    int m_picksReading = 0; // of those, the ones whose file is being read

    static inline int s_running = 0;
};

template<typename Send>
QCoro::Task<std::optional<Screen::RequestValue<Send>>>
Screen::guardedRequest(const char *what, Send send, std::chrono::milliseconds pause)
{
    using Request = std::invoke_result_t<Send &>;
    QPointer<Screen> self(this);
    // A screen on its way out has stored what it was for.
    if (m_leaving)
        co_return std::nullopt;
    RequestCount counted;
    setBusy(true);
    if (pause > std::chrono::milliseconds::zero()) {
        co_await delay::pause(pause);
        if (!openBeforeSending(self))
            co_return std::nullopt;
    }
    std::optional<RequestValue<Send>> result;
    std::exception_ptr error;
    try {
        Request request = send();
        if constexpr (std::is_void_v<typename TaskValue<Request>::raw>) {
            co_await request;
            result = true;
        } else {
            result = co_await request;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!finishRequest(self, what, error))
        co_return std::nullopt;
    co_return result;
}

template<typename Send, typename Stored>
QCoro::Task<std::optional<Screen::RequestValue<Send>>>
Screen::guardedSave(const char *what, Send send, Stored stored, std::chrono::milliseconds pause)
{
    QPointer<Screen> self(this);
    auto request = guardedRequest(what, std::move(send), pause);
    std::optional<RequestValue<Send>> result = co_await request;
    // Resumed in the same turn as the answer: no press comes in between.
    if (result && self && stored(*result))
        self->beginLeaving();
    co_return result;
}
