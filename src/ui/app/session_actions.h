#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class PageStack;
class Providers;

namespace session_actions {

// Sign-out: the session goes, the current store becomes none (without
// notifying) and every page is replaced by a new home page. When the session
// cannot be deleted the user stays signed in and nothing changes. A second
// sign-out while one is under way does nothing, and a sign-out whose session
// was ended meanwhile leaves the next session alone.
QCoro::Task<> signOut(Providers &providers, QPointer<PageStack> pages);
bool signOutUnderWay(const Providers &providers);

} // namespace session_actions
