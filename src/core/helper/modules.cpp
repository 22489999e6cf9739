#include "helper/modules.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace modules {
namespace {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QStringList folders()
{
    const QString program = QDir(programFolder()).canonicalPath();
    QStringList list{program};
    // Only a program that lives in the build folder looks there: an installed
    // one never loads code from a folder that may since belong to someone else.
    const QString build = QDir(QStringLiteral(VANTRO_BUILD_MODULE_DIR)).canonicalPath();
    if (!build.isEmpty() && build != program && program.startsWith(build + QLatin1Char('/')))
        list.append(build);
    return list;
}

} // namespace

QFunctionPointer resolve(const char *module, const char *function)
{
    const QString name = QStringLiteral("vantro_") + QString::fromLatin1(module);
    QStringList errors;
    for (const QString &folder : folders()) {
        QLibrary library(QDir(folder).filePath(name));
        // The functions handed out are used up to the program's end (by
        // destructors of statics too): the module is never unloaded.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (QFunctionPointer found = library.resolve(function))
            return found;
        errors.append(library.errorString());
    }
    qWarning().noquote() << "module" << name
                         << "could not be loaded:" << errors.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace modules
