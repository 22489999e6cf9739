#pragma once

#include <QString>

// Settings of the build. Each value can be overridden by an environment
// variable of the same name, which is how tests point Vantro at their doubles.
namespace config {
QString serviceUrl();   // VANTRO_SERVICE_URL; empty: no service, local database only
QString imageHost();    // VANTRO_IMAGE_HOST
QString imageAccount(); // VANTRO_IMAGE_ACCOUNT
QString sampleImage();  // VANTRO_SAMPLE_IMAGE
QString webshopUrl();   // VANTRO_WEBSHOP_URL
QString websiteUrl();   // VANTRO_WEBSITE_URL
// Where the update notice leads: the application store page (phones), the
// web application, the desktop installer.
QString updateStoreUrl();   // VANTRO_UPDATE_STORE_URL
QString updateWebUrl();     // VANTRO_UPDATE_WEB_URL
QString updateDesktopUrl(); // VANTRO_UPDATE_DESKTOP_URL
QString pushAppId();        // VANTRO_PUSH_APP_ID
// Plain http is only accepted for loopback hosts (the test doubles).
bool isLoopbackHost(const QString &host);
} // namespace config
