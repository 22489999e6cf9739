#pragma once

#include <QObject>
#include <QPointer>

// The one guard of every state holder that loads while the user waits: a load
// takes a Guard before its first wait and, when it resumes, changes nothing
// (keeps no rows, tells no listener) unless the guard is still current. An
// answer that arrives after a sign-out belongs to the session that ended and
// never reaches the next store's lists.
namespace session_guard {

class Guard
{
public:
    explicit Guard(const QObject *holder);
    // True while the holder lives and no sign-out has ended its session since.
    bool current() const;
    explicit operator bool() const { return current(); }

private:
    QPointer<const QObject> m_holder;
    quint64 m_session;
};

inline Guard take(const QObject *holder)
{
    return Guard(holder);
}

// Sign-out: every load the holder has under way is from now on out of date.
void end(const QObject *holder);

} // namespace session_guard
