/*
 * Times how long the full application takes to start, reach its first real page and exit, against
 * a minimal one-window Qt program. Each is run as a child process with the same isolated
 * environment. runProgram builds that environment and waits for the child, and
 * registerStartupBenchmarks pairs the two runs under one benchmark name with its target.
 */
#include "bench_harness.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Starts the program with no arguments and blocks until it ends. The offscreen platform needs no
// display, and VANTRO_QUIT_WHEN_READY makes the application quit once its first page is up.
void runProgram(const QString &program, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTRO_QUIT_WHEN_READY"), QStringLiteral("1"));
    // HOME and the XDG folders point into the shared temporary directory, so both programs look
    // for settings and data there rather than in the user's own folders.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.remove(QStringLiteral("VANTRO_SERVICE_URL"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    // A run that passes 60 seconds or exits non-zero is only reported on stderr; it is not stopped
    // or discarded here.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        std::fprintf(stderr, "%s did not end cleanly\n", qPrintable(program));
}
} // namespace

// Start-up to the entry screen, against a minimal Qt Widgets program that
// shows one window.
void registerStartupBenchmarks()
{
    // Static, so both lambdas share one directory that lasts until the program ends; the lambdas
    // reach it without capturing it.
    static QTemporaryDir home;
    const QString dir = QStringLiteral(VANTRO_BIN_DIR);
    bench::setTarget(QStringLiteral("startup/to_entry_screen"), {1.5, 0.0, 40});
    // The first function is the application under test and the second is the baseline; each copies
    // dir into its capture.
    bench::addPair(
        QStringLiteral("startup/to_entry_screen"),
        [dir] { runProgram(dir + QStringLiteral("/vantro"), home.path()); },
        [dir] { runProgram(dir + QStringLiteral("/bench/vantro_minimal_window"), home.path()); });
}
