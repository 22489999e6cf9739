#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "helper/errors.h"

#include <exception>
#include <optional>
#include <stdexcept>

// Waits for a task in a test, running the event loop, and rethrows its
// failure (QCoro::waitFor would never return for a task that throws).
namespace vantro_test {

namespace detail {
template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error,
                      bool *done)
{
    try {
        out->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline void spinUntil(const bool &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done) {
        if (deadline.hasExpired())
            throw std::runtime_error("timed out waiting for a task");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}
} // namespace detail

template<typename T>
T await(QCoro::Task<T> &&task, int timeoutMs = 20000)
{
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    detail::capture<T>(std::move(task), &out, &error, &done);
    detail::spinUntil(done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

inline void await(QCoro::Task<> &&task, int timeoutMs = 20000)
{
    std::exception_ptr error;
    bool done = false;
    detail::captureVoid(std::move(task), &error, &done);
    detail::spinUntil(done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
}

// Delivers every event posted so far (zero-time timers and queued calls
// included) and every deferred deletion, whatever the machine's speed: no
// timer is waited for. What an action set in motion without the clock has
// then happened.
inline void drainEvents()
{
    // What one pass delivers may post more (a queued call that shows a
    // widget asks for a layout); a few passes reach the end of such chains.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Runs the event loop for a while (timers, replies): only where a test
// chooses a moment (a random one to cut a writer short), never to wait for
// something to happen.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace vantro_test

// Fails the test when the task does not fail with the given error type.
#define VERIFY_THROWS(expr, Type)                                                                  \
    do {                                                                                           \
        bool thrown_ = false;                                                                      \
        try {                                                                                      \
            (void)(expr);                                                                          \
        } catch (const Type &) {                                                                   \
            thrown_ = true;                                                                        \
        }                                                                                          \
        QVERIFY2(thrown_, #expr " did not fail with " #Type);                                      \
    } while (false)
