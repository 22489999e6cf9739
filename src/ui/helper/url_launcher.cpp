/*
 * Opens a URL through the installed opener when one is set, and through QDesktopServices
 * otherwise.
 */
#include "helper/url_launcher.h"

#include <QDesktopServices>

namespace url_launcher {
namespace {
Opener &opener()
{
    static Opener current;
    return current;
}
} // namespace

bool launchUrl(const QUrl &url)
{
    // An empty std::function tests false, so the platform path runs again.
    if (const Opener &own = opener())
        return own(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace url_launcher
