#include "app/session_actions.h"

#include "app/page_stack.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/session_guard.h"
#include "controllers/store_provider.h"
#include "helper/func_helper.h"

#include <QSet>

namespace session_actions {

namespace {
// The registries whose sign-out is under way: a second press while the first
// still waits for the credential storage must not end the session that the
// next sign-in starts.
QSet<const Providers *> &signingOut()
{
    static QSet<const Providers *> set;
    return set;
}
} // namespace

bool signOutUnderWay(const Providers &providers)
{
    return signingOut().contains(&providers);
}

QCoro::Task<> signOut(Providers &providers, QPointer<PageStack> pages)
{
    if (signingOut().contains(&providers))
        co_return;
    signingOut().insert(&providers);
    const session_guard::Guard session = session_guard::take(&providers.loginProvider());
    try {
        co_await providers.loginProvider().delete_();
    } catch (...) {
        signingOut().remove(&providers);
        // Still signed in: the queue is replayed again.
        func_helper::syncSignOutOver();
        throw;
    }
    signingOut().remove(&providers);
    // A session ended meanwhile by another path is not ended twice: the one
    // running now may already belong to the next sign-in.
    if (!session.current()) {
        func_helper::syncSignOutOver();
        co_return;
    }
    // Nothing of the previous session stays in memory.
    providers.clearSession();
    // No store is shown now: the next pass is the next sign-in's, however it
    // signs in (also offline, without a token).
    func_helper::syncSignOutOver();
    if (pages)
        pages->removeAllAndPushNamed(QStringLiteral("/"));
}

} // namespace session_actions
