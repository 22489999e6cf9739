#include "helper/delay.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace delay {
namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> action;
};

Mode g_mode = Mode::Real;

// What a pause waits for when a test decides its end. (QTimer's timeout
// signal carries a private argument that a queued call hands over as a null
// pointer, and QCoro's signal awaiter binds a reference to it.)
class Wakeup : public QObject
{
    Q_OBJECT
signals:
    void due();
};

QList<Pending> &pending()
{
    static QList<Pending> list;
    return list;
}

} // namespace

void after(std::chrono::milliseconds duration, QObject *context, std::function<void()> action)
{
    Q_ASSERT(context);
    switch (g_mode) {
    case Mode::Real:
        QTimer::singleShot(duration, context, std::move(action));
        return;
    case Mode::Immediate:
        QTimer::singleShot(0, context, std::move(action));
        return;
    case Mode::Manual:
        pending().append({context, std::move(action)});
        return;
    }
}

QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    if (g_mode == Mode::Real) {
        co_await QCoro::sleepFor(duration);
        co_return;
    }
    // A signal source of our own: it lives as long as this frame.
    auto wakeup = std::make_unique<Wakeup>();
    Wakeup *source = wakeup.get();
    after(duration, source, [source] { emit source->due(); });
    co_await qCoro(source, &Wakeup::due);
}

void setMode(Mode mode)
{
    g_mode = mode;
    if (mode == Mode::Manual)
        return;
    // Delays left pending still end, so that no coroutine waits for ever.
    QList<Pending> left;
    left.swap(pending());
    for (Pending &entry : left) {
        if (entry.context)
            QTimer::singleShot(0, entry.context.data(), std::move(entry.action));
    }
}

Mode mode()
{
    return g_mode;
}

int pendingCount()
{
    int live = 0;
    for (const Pending &entry : std::as_const(pending()))
        live += entry.context ? 1 : 0;
    return live;
}

int firePending()
{
    QList<Pending> due;
    due.swap(pending());
    int ran = 0;
    for (Pending &entry : due) {
        if (!entry.context)
            continue;
        entry.action();
        ++ran;
    }
    return ran;
}

} // namespace delay

#include "delay.moc"
