#pragma once

#include <QCoro/QCoroTask>

#include <QObject>

#include <chrono>
#include <functional>

// The waits that the screens' design asks for (the pause before a request is
// sent, the second a success message stays before its page closes) run
// through here rather than through QTimer directly, so that a test can decide
// when they end instead of racing the clock on a slow machine.
namespace delay {

// Runs the action once the time has passed, unless the context is gone by then.
void after(std::chrono::milliseconds duration, QObject *context, std::function<void()> action);
// A pause inside a coroutine; it always ends, whoever started it.
QCoro::Task<> pause(std::chrono::milliseconds duration);

// How delays end. Real: on the clock. Manual: only when a test calls
// firePending(). Immediate: at the next turn of the event loop.
enum class Mode { Real, Manual, Immediate };

// Test hooks; the program itself always runs in Real mode. Leaving Manual
// mode ends the delays still pending at the next turn of the event loop.
void setMode(Mode mode);
Mode mode();
// Manual mode: the delays started and not yet ended.
int pendingCount();
// Manual mode: ends every pending delay, in the order they were started, and
// returns how many ran. Delays started by those actions wait for the next call.
int firePending();

// Puts a mode in force for its lifetime (a test's scope) and restores Real mode after.
class ScopedMode
{
public:
    explicit ScopedMode(Mode mode) { setMode(mode); }
    ~ScopedMode() { setMode(Mode::Real); }
    ScopedMode(const ScopedMode &) = delete;
    ScopedMode &operator=(const ScopedMode &) = delete;
};

} // namespace delay
