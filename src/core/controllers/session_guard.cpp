/*
 * Counts sign-outs per holder object in one process-wide table. A Guard records the holder's count
 * when it is taken and is current only while that count has not moved and the holder still lives.
 * A holder gets a table entry at its first end(), and the entry is removed when the holder is
 * destroyed.
 */
#include "controllers/session_guard.h"

#include <QHash>

namespace session_guard {
namespace {

// Sign-outs counted per holder; a holder's entry goes with it.
QHash<const QObject *, quint64> &ended()
{
    static QHash<const QObject *, quint64> counts;
    return counts;
}

quint64 sessionOf(const QObject *holder)
{
    // A holder that has never been signed out counts as 0.
    return ended().value(holder, 0);
}

} // namespace

Guard::Guard(const QObject *holder)
    : m_holder(holder)
    , m_session(sessionOf(holder))
{
}

bool Guard::current() const
{
    // Example: a Guard taken at count 0 turns false after one end(), and also once m_holder has
    // become null because the holder was destroyed.
    return m_holder && sessionOf(m_holder) == m_session;
}

void end(const QObject *holder)
{
    if (!holder)
        return;
    auto found = ended().find(holder);
    if (found == ended().end()) {
        found = ended().insert(holder, 0);
        // The connection is made once per holder, together with the entry, so the table does not
        // keep counts for objects that are gone.
        QObject::connect(holder, &QObject::destroyed, [holder] { ended().remove(holder); });
    }
    ++*found;
}

} // namespace session_guard
