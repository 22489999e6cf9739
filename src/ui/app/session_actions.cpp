#include "app/session_actions.h"

#include "app/page_stack.h"
#include "controllers/login_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"

namespace session_actions {

QCoro::Task<> signOut(Providers &providers, QPointer<PageStack> pages)
{
    co_await providers.loginProvider().delete_();
    // Nothing of the previous session stays in memory.
    providers.clearSession();
    if (pages)
        pages->removeAllAndPushNamed(QStringLiteral("/"));
}

} // namespace session_actions
