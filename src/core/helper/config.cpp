/*
 * Each build setting is read from the environment variable of its name, trimmed, when that
 * variable is set, and otherwise from the text compiled into the build. A host counts as loopback
 * when its name is "localhost" or when the network module, if it can be had, says so.
 */
#include "helper/config.h"

#include "build_config.h"
#include "helper/http_transport.h"

namespace {
QString setting(const char *name, const char *builtIn)
{
    // A variable that is set but empty still wins and gives an empty text, which for the service
    // address means no service at all.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name).trimmed();
    return QString::fromUtf8(builtIn);
}
} // namespace

namespace config {
QString serviceUrl()
{
    return setting("VANTRO_SERVICE_URL", VANTRO_BUILD_SERVICE_URL);
}
QString imageHost()
{
    return setting("VANTRO_IMAGE_HOST", VANTRO_BUILD_IMAGE_HOST);
}
QString imageAccount()
{
    return setting("VANTRO_IMAGE_ACCOUNT", VANTRO_BUILD_IMAGE_ACCOUNT);
}
QString sampleImage()
{
    return setting("VANTRO_SAMPLE_IMAGE", VANTRO_BUILD_SAMPLE_IMAGE);
}
QString webshopUrl()
{
    return setting("VANTRO_WEBSHOP_URL", VANTRO_BUILD_WEBSHOP_URL);
}
QString updateStoreUrl()
{
    return setting("VANTRO_UPDATE_STORE_URL", VANTRO_BUILD_UPDATE_STORE_URL);
}
QString updateWebUrl()
{
    return setting("VANTRO_UPDATE_WEB_URL", VANTRO_BUILD_UPDATE_WEB_URL);
}
QString updateDesktopUrl()
{
    return setting("VANTRO_UPDATE_DESKTOP_URL", VANTRO_BUILD_UPDATE_DESKTOP_URL);
}
QString websiteUrl()
{
    return setting("VANTRO_WEBSITE_URL", VANTRO_BUILD_WEBSITE_URL);
}
QString pushAppId()
{
    return setting("VANTRO_PUSH_APP_ID", VANTRO_BUILD_PUSH_APP_ID);
}

bool isLoopbackHost(const QString &host)
{
    // The name is compared without case, so "LocalHost" counts too.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Addresses are read by the network module (helper/http_transport.h):
    // only a program about to talk to a host asks this.
    const http_transport::Functions *network = http_transport::functions();
    // Without the network module, every host other than "localhost" counts as not loopback.
    return network && network->isLoopback(host);
}
} // namespace config
