/*
 * Drives Screen through a probe subclass to check several things: listener notifications
 * coalescing into one refresh, guarded requests and saves, the busy state of the buttons,
 * open-state tracking, and the manual delay mode. ProbeScreen ties two buttons to the busy state
 * and watches two providers. Its send, sendNothing and save coroutines wrap counting requests in
 * guardedRequest or guardedSave and write into a Record the test owns. Every test runs with delays
 * in manual mode, set in init, so it steps through each pause with delay::firePending and polls
 * with waitUntil.
 */
#include "await.h"
#include "test_env.h"
#include "ui_actions.h"

#include "app/page_stack.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/fire_and_forget.h"
#include "views/components/screen.h"
#include "widget/truthy_snackbar.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

using namespace vantro_test;
using namespace std::chrono_literals;

namespace {

// What a request of the test screen does once its own pause has passed.
enum class Outcome { Value, Throw };

// Counts the call before its own pause, so a test can tell whether a guard ever started the
// request. After one fired pause it either throws or yields 7, the value the tests compare
// against.
QCoro::Task<int> answerLater(Outcome outcome, int *started)
{
    ++*started;
    co_await delay::pause(10ms);
    if (outcome == Outcome::Throw)
        throw std::runtime_error("table gone");
    co_return 7;
}

// Like answerLater, but with no value, so sendNothing can check what a guard yields for a void
// task.
QCoro::Task<> nothingLater(int *started)
{
    ++*started;
    co_await delay::pause(10ms);
}

class ProbeScreen : public Screen
{
public:
    // Both buttons are children of the screen. Per requestOutcome, the save button reads
    // "Saving..." and is disabled while busy, and the other is only disabled. Watching both
    // providers is what notificationsCoalesce relies on.
    ProbeScreen(Providers &providers, QWidget *parent = nullptr)
        : Screen(providers, {}, {}, parent)
        , button(new QPushButton(QStringLiteral("Save"), this))
        , other(new QPushButton(QStringLiteral("Other"), this))
    {
        button->setObjectName(QStringLiteral("saveButton"));
        other->setObjectName(QStringLiteral("otherButton"));
        setBusyButton(button, QStringLiteral("Saving..."));
        disableWhileBusy(other);
        watch(providers.themeProvider());
        watch(providers.storeProvider());
    }

    // Outlives the screen: a closed screen may be gone when its request ends.
    struct Record
    {
        // Stays 0 when the guard never ran the request lambda.
        int started = 0;
        bool finished = false;
        // Left empty when a guard refuses, the request throws or the screen has closed, as the
        // tests expect.
        std::optional<int> result;
    };

    QCoro::Task<> send(Outcome outcome, Record *record)
    {
        int *started = &record->started;
        // Captures only the outcome and a pointer into the Record, so calling the lambda after its
        // pause never touches the screen or this frame.
        const auto request = [outcome, started] { return answerLater(outcome, started); };
        // The 200ms argument puts a pause before the request: requestOutcome must fire one pending
        // delay before started leaves 0. sendNothing and save pass none and start at once.
        auto task = guardedRequest("probe request", request, 200ms);
        record->result = co_await task;
        record->finished = true;
    }

    QCoro::Task<> sendNothing(Record *record)
    {
        int *started = &record->started;
        const auto request = [started] { return nothingLater(started); };
        auto task = guardedRequest("probe request", request);
        // A void request comes back as optional<bool>. Mapping an engaged one to 1 lets
        // requestWithoutValue compare it through the same optional<int> field.
        const std::optional<bool> done = co_await task;
        record->finished = true;
        record->result = done ? std::optional<int>(1) : std::nullopt;
    }

    // A save whose answer counts as stored when it is at least `storedFrom`.
    QCoro::Task<> save(int storedFrom, Record *record)
    {
        int *started = &record->started;
        const auto request = [started] { return answerLater(Outcome::Value, started); };
        // With answerLater giving 7, a storedFrom of 7 counts the save as stored and 8 does not;
        // these are the two rows of storedSaveStaysBusy.
        const auto stored = [storedFrom](int value) { return value >= storedFrom; };
        auto task = guardedSave("probe save", request, stored);
        record->result = co_await task;
        record->finished = true;
    }

    // Counts rebuilds so tests can see how many notifications were merged.
    void refresh() override { ++refreshes; }

    QPushButton *button;
    QPushButton *other;
    int refreshes = 0;
};

QStringList messageTexts()
{
    QStringList texts;
    // Holds only messages shown since init cleared them.
    for (const auto &m : truthy_snackbar::lastMessages())
        texts << m.text;
    return texts;
}

} // namespace

class TestScreen : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clears earlier snackbars so messageTexts sees only this test's. Manual mode holds every
        // delay until a test fires it.
        truthy_snackbar::clearMessages();
        delay::setMode(delay::Mode::Manual);
    }
    // QTest runs cleanup after each test function even when it fails, so real delays always come
    // back.
    void cleanup() { delay::setMode(delay::Mode::Real); }

    // Notifications from several holders in one turn rebuild the screen once.
    void notificationsCoalesce()
    {
        Providers providers;
        ProbeScreen screen(providers);
        for (int i = 0; i < 3; ++i) {
            providers.themeProvider().notifyListeners();
            providers.storeProvider().notifyListeners();
        }
        // No refresh happens inside notifyListeners itself. The six notifications of this turn
        // must end in exactly one refresh once the event loop runs.
        QCOMPARE(screen.refreshes, 0);
        QVERIFY(waitUntil([&] { return screen.refreshes > 0; }));
        QCOMPARE(screen.refreshes, 1);
        // A notification in a later turn brings a second refresh.
        providers.storeProvider().notifyListeners();
        QVERIFY(waitUntil([&] { return screen.refreshes == 2; }));
    }

    // A request's value, or its failure shown once; the busy state ends either way.
    void requestOutcome_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<std::optional<int>>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("value") << Outcome::Value << std::optional<int>(7) << QStringList();
        QTest::newRow("failure") << Outcome::Throw << std::optional<int>()
                                 << QStringList{"An error occurred"};
    }
    void requestOutcome()
    {
        QFETCH(Outcome, outcome);
        QFETCH(std::optional<int>, result);
        QFETCH(QStringList, messages);
        Providers providers;
        PageStack pages;
        // Built through PageStack, so the screen is a routed page; the QPointer lets later checks
        // see if it was deleted.
        pages.registerPage("probe",
                           [&](const QVariantMap &) { return new ProbeScreen(providers); });
        pages.pushNamed("probe");
        QPointer<ProbeScreen> screen = static_cast<ProbeScreen *>(pages.top());

        if (outcome == Outcome::Throw)
            QTest::ignoreMessage(QtWarningMsg, "probe request failed: table gone");
        ProbeScreen::Record record;
        fireAndForget(screen->send(outcome, &record));
        QVERIFY(screen->isBusy());
        QCOMPARE(screen->button->text(), QString("Saving..."));
        QVERIFY(!screen->button->isEnabled());
        QVERIFY(!screen->other->isEnabled());
        // Nothing is sent before the pause ends.
        QCOMPARE(record.started, 0);
        // The first fire releases the guard's pause and starts the request; the second releases
        // answerLater's own pause.
        QCOMPARE(delay::firePending(), 1);
        QVERIFY(waitUntil([&] { return record.started == 1; }));
        QCOMPARE(delay::firePending(), 1);
        QVERIFY(waitUntil([&] { return record.finished; }));

        QCOMPARE(record.result, result);
        QCOMPARE(messageTexts(), messages);
        QVERIFY(!screen->isBusy());
        QCOMPARE(screen->button->text(), QString("Save"));
        QVERIFY(screen->button->isEnabled());
        QVERIFY(screen->other->isEnabled());
        // runningRequests is a static count across screens and must drop back to 0 once the
        // request ends.
        QCOMPARE(Screen::runningRequests(), 0);
    }

    // A stored save keeps the screen busy on its way out, and nothing more is
    // sent; a save the answer did not store leaves the form to try again.
    void storedSaveStaysBusy_data()
    {
        QTest::addColumn<int>("storedFrom");
        QTest::addColumn<bool>("leaving");
        // 7 reaches storedFrom, so the save counts as stored and the screen should be leaving.
        QTest::newRow("stored") << 7 << true;
        QTest::newRow("not stored") << 8 << false;
    }
    void storedSaveStaysBusy()
    {
        QFETCH(int, storedFrom);
        QFETCH(bool, leaving);
        Providers providers;
        ProbeScreen screen(providers);
        screen.show();
        ProbeScreen::Record first;
        fireAndForget(screen.save(storedFrom, &first));
        // No fire is needed before the request starts: guardedSave has no pause of its own, and
        // only answerLater's pause is pending.
        QVERIFY(waitUntil([&] { return first.started == 1; }));
        QCOMPARE(delay::firePending(), 1);
        QVERIFY(waitUntil([&] { return first.finished; }));
        QCOMPARE(first.result, std::optional<int>(7));

        QCOMPARE(screen.isLeaving(), leaving);
        QCOMPARE(screen.isBusy(), leaving);
        QCOMPARE(screen.button->isEnabled(), !leaving);
        QCOMPARE(screen.other->isEnabled(), !leaving);
        QCOMPARE(screen.button->text(), leaving ? QString("Saving...") : QString("Save"));

        ProbeScreen::Record second;
        // While leaving, this send must end before fireAndForget returns, with nothing queued.
        fireAndForget(screen.send(Outcome::Value, &second));
        if (leaving) {
            // Refused at once: no pause, no request, the busy state stays.
            QVERIFY(second.finished);
            QCOMPARE(second.result, std::nullopt);
            QCOMPARE(delay::pendingCount(), 0);
            QVERIFY(screen.isBusy());
            QCOMPARE(Screen::runningRequests(), 0);
        } else {
            // When not leaving, it takes the same two fires as in requestOutcome.
            QCOMPARE(delay::firePending(), 1);
            QVERIFY(waitUntil([&] { return second.started == 1; }));
            QCOMPARE(delay::firePending(), 1);
            QVERIFY(waitUntil([&] { return second.finished; }));
            QCOMPARE(second.result, std::optional<int>(7));
        }
    }

    // A screen closed during the pause sends nothing; one closed during the
    // request shows nothing, not even its failure.
    void closedScreenStaysSilent_data()
    {
        QTest::addColumn<bool>("duringPause");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("during the pause") << true << Outcome::Value;
        QTest::newRow("during the request") << false << Outcome::Throw;
    }
    void closedScreenStaysSilent()
    {
        QFETCH(bool, duringPause);
        QFETCH(Outcome, outcome);
        Providers providers;
        PageStack pages;
        // A page under the probe gives pop somewhere to go back to, so pop returns true.
        pages.registerPage("/", [](const QVariantMap &) { return new QWidget; });
        pages.registerPage("probe",
                           [&](const QVariantMap &) { return new ProbeScreen(providers); });
        pages.pushNamed("/");
        pages.pushNamed("probe");
        QPointer<ProbeScreen> screen = static_cast<ProbeScreen *>(pages.top());

        ProbeScreen::Record record;
        fireAndForget(screen->send(outcome, &record));
        // In the second row the guard's pause is fired first, so the screen closes while
        // answerLater is still waiting.
        if (!duringPause) {
            delay::firePending();
            QVERIFY(waitUntil([&] { return record.started == 1; }));
        }
        QVERIFY(pages.pop());
        QVERIFY(!screen->isOpen());
        // Releases whatever pause is left: the guard's in the first row, or answerLater's in the
        // second, where the throw must leave no snackbar.
        delay::firePending();
        QVERIFY(waitUntil([&] { return Screen::runningRequests() == 0; }));
        QCOMPARE(record.started, duringPause ? 0 : 1);
        QVERIFY(record.finished);
        QCOMPARE(record.result, std::optional<int>());
        QCOMPARE(messageTexts(), QStringList());
    }

    void requestWithoutValue()
    {
        Providers providers;
        ProbeScreen screen(providers);
        ProbeScreen::Record record;
        fireAndForget(screen.sendNothing(&record));
        QCOMPARE(record.started, 1);
        delay::firePending();
        QVERIFY(waitUntil([&] { return record.finished; }));
        QCOMPARE(record.result, std::optional<int>(1));
    }

    // A routed screen is closed once its owner hides it on the way out,
    // while the page under a form page stays open.
    void routedScreenOpen()
    {
        Providers providers;
        PageStack pages;
        QPointer<QWidget> scope;
        QPointer<ProbeScreen> screen;
        // The screen sits in a scope widget inside the home page rather than being the page
        // itself.
        pages.registerPage("/", [&](const QVariantMap &) {
            auto *home = new QWidget;
            scope = new QWidget(home);
            new QVBoxLayout(scope);
            screen = new ProbeScreen(providers, scope);
            scope->layout()->addWidget(screen);
            return home;
        });
        pages.registerPage("form", [](const QVariantMap &) { return new QWidget; });
        pages.pushNamed("/");
        pages.show();
        QVERIFY(screen->isOpen());
        pages.pushNamed("form");
        // Pushing a form page over home must not close the screen below it.
        QVERIFY(screen->isOpen());
        QVERIFY(pages.pop());
        // Popping back alone does not settle it; hiding the scope is what closes the screen.
        scope->hide();
        QVERIFY(!screen->isOpen());
    }

    // Manual delays run only when fired, and never for a context that is gone.
    void manualDelays()
    {
        QStringList ran;
        auto alive = std::make_unique<QObject>();
        auto gone = std::make_unique<QObject>();
        delay::after(1s, alive.get(), [&] { ran << "first"; });
        delay::after(1s, gone.get(), [&] { ran << "gone"; });
        delay::after(1s, alive.get(), [&] {
            ran << "second";
            delay::after(1s, alive.get(), [&] { ran << "nested"; });
        });
        gone.reset();
        QCOMPARE(delay::pendingCount(), 2);
        // Only the two queued delays fire. The nested one is added while they run and stays
        // pending, so ran holds just "first" and "second".
        QCOMPARE(delay::firePending(), 2);
        QCOMPARE(ran, QStringList({"first", "second"}));
        // Leaving manual mode still ends what was left pending.
        delay::setMode(delay::Mode::Real);
        QVERIFY(waitUntil([&] { return ran.size() == 3; }));
        QCOMPARE(ran.last(), QString("nested"));
    }
};

VANTRO_TEST_MAIN(TestScreen)
#include "test_screen.moc"
