#include "app/platform_services.h"

PlatformServices &PlatformServices::instance()
{
    // Desktop systems have neither a crash reporter nor system bars.
    static PlatformServices desktop;
    return desktop;
}
