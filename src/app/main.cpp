#include "app/app_info.h"
#include "app/my_app.h"
#include "app/platform_services.h"
#include "app/start_screen.h"

#include "app/home.h"
#include "helper/memory.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    memory::tuneAllocator();
    // The interface binding comes first, so platform services can be called.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(app_info::kOrganization));
    QApplication::setApplicationName(QString::fromLatin1(app_info::kApplication));

    // Phones start their crash reporter here; the desktop form does nothing.
    // The local database needs no preparing on desktops: QtSql's SQLite
    // driver opens it on first use.
    PlatformServices::instance().initialiseCrashReporting();

    MyApp root;
    StartScreen *window = root.build();
    window->resize(1280, 800);
    // A saved sign-in found (or not) in the local database answers at once:
    // the home page takes its state before the window shows, so the first
    // frame is the entry screen or the shell rather than a ring that is
    // gone a moment later. A check waiting for the service still shows the ring.
    QCoreApplication::processEvents();
    window->show();
    // For measuring start-up: end as soon as the first real page (entry
    // screen or shell) is up.
    if (qEnvironmentVariableIsSet("VANTRO_QUIT_WHEN_READY")) {
        const auto quitWhenReady = [](Home::State state) {
            if (state != Home::State::Checking)
                QTimer::singleShot(0, qApp, &QApplication::quit);
        };
        QObject::connect(window->home(), &Home::stateChanged, &app, quitWhenReady);
        quitWhenReady(window->home()->state()); // the page may be up already
    }
    return app.exec();
}
