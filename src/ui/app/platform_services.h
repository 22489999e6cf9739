#pragma once

#include <QString>

struct SystemBarStyle;

// Services that only phones have: crash reporting and the colours of the
// system bars. The desktop form does nothing; a phone build provides its own.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // Starts the crash reporter and routes every error that the interface
    // reports to it as a non-fatal report.
    virtual void initialiseCrashReporting() {}
    virtual void reportNonFatal(const QString &message) { Q_UNUSED(message); }
    virtual void applySystemBarStyle(const SystemBarStyle &style) { Q_UNUSED(style); }

    // The services of the platform the program runs on.
    static PlatformServices &instance();
};
