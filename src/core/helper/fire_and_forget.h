#pragma once

#include <QCoro/QCoroTask>
#include <QDebug>

#include <exception>

namespace detail {
template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what)
{
    try {
        co_await task;
    } catch (const std::exception &e) {
        qWarning().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << what << "failed";
    }
}
} // namespace detail

// Starts a task that nobody waits for. Its failure is logged, never rethrown.
template<typename T>
void fireAndForget(QCoro::Task<T> &&task, const char *what = "background task")
{
    detail::runDetached<T>(std::move(task), what);
}
