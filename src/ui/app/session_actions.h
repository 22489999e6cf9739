#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class PageStack;
class Providers;

namespace session_actions {

// Sign-out: the session goes, the current store becomes none (without
// notifying) and every page is replaced by a new home page. When the session
// cannot be deleted the user stays signed in and nothing changes.
QCoro::Task<> signOut(Providers &providers, QPointer<PageStack> pages);

} // namespace session_actions
