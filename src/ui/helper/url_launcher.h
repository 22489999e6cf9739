#pragma once

#include <QUrl>

#include <functional>

// Opens web pages in the platform's browser. Tests put their own opener in
// place, so no browser starts and the addresses can be checked.
namespace url_launcher {

using Opener = std::function<bool(const QUrl &url)>;

// True when the page was handed to the browser.
bool launchUrl(const QUrl &url);
// Replaces the opener; an empty one restores the platform's.
void setOpener(Opener opener);

} // namespace url_launcher
