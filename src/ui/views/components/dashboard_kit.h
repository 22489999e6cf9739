#pragma once

#include "helper/fire_and_forget.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// What the dashboard's blocks share: the width bands, the shown-when-ready
// figure, the small coloured chips.
namespace dashboard_kit {

// Below this logical window width the dashboard is narrow (drawer, two tiles a strip).
constexpr int kNarrowBelow = 801;
// Above this the third column stands beside the main column.
constexpr int kThirdColumnAbove = 1200;
// Above this the two charts stand side by side.
constexpr int kChartsSideBySideAbove = 700;
constexpr int kNarrowPageHeight = 3200;
constexpr int kWidePageHeight = 1500;

// The logical width the block lays out at: its window's width.
int windowWidth(const QWidget *widget);
inline bool isNarrow(const QWidget *widget)
{
    return windowWidth(widget) < kNarrowBelow;
}

// Figure loads started and not yet ended (the holders they read must live
// until then; tests wait for 0 before they take the holders down).
int pendingLoads();

// Tells when a block has shown the figures it waited for: the dashboard gives
// the keyboard focus back to a control that appears only then.
class Loads : public QObject
{
    Q_OBJECT
public:
    static Loads &instance();
signals:
    void applied(QObject *block);
};

namespace detail {
struct PendingLoad
{
    PendingLoad();
    ~PendingLoad();
    PendingLoad(const PendingLoad &) = delete;
    PendingLoad &operator=(const PendingLoad &) = delete;
};

template<typename T, typename Apply>
QCoro::Task<> applyWhenReady(QPointer<QObject> guard, QCoro::Task<T> task, Apply apply,
                             std::function<void()> failed)
{
    PendingLoad pending;
    bool done = false;
    try {
        T value = co_await task;
        if (guard)
            apply(value);
        done = true;
    } catch (const std::exception &e) {
        qWarning("A dashboard figure could not be read: %s", e.what());
    }
    // Loaded either way: a figure that fails never keeps the page busy.
    if (guard && !done && failed)
        failed();
    if (guard)
        emit Loads::instance().applied(guard);
}
} // namespace detail

// Runs the task and hands its value to `apply` while `guard` still exists.
// A failure is logged and runs `failed` (a tile shows "-"); the block counts
// as loaded either way, so the page never stays busy.
template<typename T, typename Apply>
void whenReady(QObject *guard, QCoro::Task<T> &&task, Apply apply, const char *what,
               std::function<void()> failed = {})
{
    fireAndForget(detail::applyWhenReady<T, Apply>(QPointer<QObject>(guard), std::move(task),
                                                   std::move(apply), std::move(failed)),
                  what);
}

// A label shown as plain text.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr, int pixelSize = 0,
                   int weight = 400);
// A chip on a coloured ground, its ink chosen by contrast; `kind` is its "kind" property.
QLabel *chip(const QString &text, const QColor &ground, const QString &kind);

} // namespace dashboard_kit
