// A stand-alone program for the module tests: started as a copy of itself,
// it may delete its own file first (as an update or an attacker would), then
// asks for a module and says whether it was loaded.
#include "helper/modules.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // argv[1]: "remove" to delete argv[2], the program's own file, first.
    if (argc > 2 && std::strcmp(argv[1], "remove") == 0)
        QFile::remove(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QFunctionPointer found = modules::resolve("passwords", "vantro_password_form_size");
    std::printf("%s\n", found ? "loaded" : "absent");
    return 0;
}
