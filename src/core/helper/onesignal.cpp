#include "helper/onesignal.h"

#include <QtGlobal>

bool MOneSignal::isAvailable()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QCoro::Task<> MOneSignal::initPlatformState()
{
    // Desktop builds carry no push client: nothing to set up.
    co_return;
}

void MOneSignal::handleSetExternalUserId(std::optional<QString> identifier)
{
    // Desktop builds carry no push client: nobody to tell.
    Q_UNUSED(identifier);
}
