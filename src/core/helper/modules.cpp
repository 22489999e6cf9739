#include "helper/modules.h"

#include "build_config.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace modules {
namespace {

// The folder of the running program, read from the kernel's link to it. A
// program file deleted or replaced since the start has no folder any more:
// the link then names "<path> (deleted)", which resolves to nothing.
QString readProgramFolder()
{
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    if (!program.exists())
        return {};
    return program.canonicalPath();
}

// Read once while the libraries are being loaded, before main() runs and
// before anything can move, delete or replace the program file. Empty when
// it could not be known: then no module loads.
const QString g_programFolder = readProgramFolder();

QString programFolder()
{
    return g_programFolder;
}

// The module file in that folder, or empty when there is none to trust: no
// folder, or one that is not absolute, never stands for the current folder.
QString moduleFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QString file =
        QDir(folder).filePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
    return QFileInfo(file).isFile() ? file : QString();
}

QStringList folders()
{
    const QString program = programFolder();
    if (program.isEmpty())
        return {};
    QStringList list{program};
    // Only a program that lives in the build folder looks there: an installed
    // one never loads code from a folder that may since belong to someone else.
    const QString build = QDir(QStringLiteral(VANTRO_BUILD_MODULE_DIR)).canonicalPath();
    if (!build.isEmpty() && QDir::isAbsolutePath(build) && build != program &&
        program.startsWith(build + QLatin1Char('/')))
        list.append(build);
    return list;
}

// Guards the table of loaded modules and every use of its QLibrary objects:
// a module may be first asked for on any thread (a password hashed on the
// restore's thread), by several at once.
std::mutex &tableLock()
{
    static std::mutex lock;
    return lock;
}

// The loaded module, or null when it cannot be found or loaded; each module
// is looked for once, and a missing one is reported once. Called with
// tableLock() held.
QLibrary *library(const QString &name)
{
    // Owned here and deleted at exit; deleting a QLibrary never unloads its
    // module (and PreventUnloadHint keeps it loaded whatever happens).
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    const auto known = loaded.find(name);
    if (known != loaded.end())
        return known->second.get();
    QStringList tried;
    std::unique_ptr<QLibrary> found;
    for (const QString &folder : folders()) {
        const QString file = moduleFile(folder, name);
        if (file.isEmpty()) {
            tried.append(folder);
            continue;
        }
        auto candidate = std::make_unique<QLibrary>(file);
        // The functions handed out are used up to the program's end (by
        // destructors of statics too): the module is never unloaded.
        candidate->setLoadHints(QLibrary::PreventUnloadHint);
        if (candidate->load()) {
            found = std::move(candidate);
            break;
        }
        tried.append(candidate->errorString());
    }
    if (!found) {
        const QString where =
            tried.isEmpty() ? QStringLiteral("the program's folder is unknown")
                            : QStringLiteral("not usable in ") + tried.join(QStringLiteral("; "));
        qWarning().noquote() << "module" << name << "could not be loaded:" << where;
    }
    return loaded.emplace(name, std::move(found)).first->second.get();
}

} // namespace

QFunctionPointer resolve(const char *module, const char *function)
{
    const QString name = QStringLiteral("vantro_") + QString::fromLatin1(module);
    const std::lock_guard<std::mutex> hold(tableLock());
    QLibrary *loaded = library(name);
    if (!loaded)
        return nullptr;
    if (QFunctionPointer found = loaded->resolve(function))
        return found;
    qWarning().noquote() << "module" << name << "could not be loaded:" << function << "is not in"
                         << loaded->fileName();
    return nullptr;
}

} // namespace modules
