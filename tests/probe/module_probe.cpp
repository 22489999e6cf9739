// A stand-alone program for the module tests: started as a copy of itself,
// it may delete its own file first (as an update or an attacker would), then
// asks for a module and says whether it was loaded. Started with "threads",
// it makes its first module requests from many threads at once instead; with
// "password", it says what a backup's password becomes.
#include "helper/errors.h"
#include "helper/modules.h"
#include "models/record_access.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Threads that each ask for the same modules (one of them missing) at the
// same moment, in different orders; "agreed" when every thread received the
// same functions and the missing one as null.
const char *resolveFromManyThreads()
{
    const std::array<std::pair<const char *, const char *>, 4> asks{{
        {"passwords", "vantro_password_form_size"},
        {"network", "vantro_network_functions"},
        {"credential_store", "vantro_credential_store_functions"},
        {"missing", "vantro_anything"},
    }};
    constexpr int kThreads = 16;
    std::vector<std::array<QFunctionPointer, 4>> found(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (std::size_t i = 0; i < asks.size(); ++i) {
                const std::size_t k = (std::size_t(t) + i) % asks.size();
                found[t][k] = modules::resolve(asks[k].first, asks[k].second);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    bool agreed = found[0][0] && found[0][1] && found[0][2] && !found[0][3];
    for (const auto &each : found)
        agreed = agreed && each == found[0];
    return agreed ? "agreed" : "differed";
}

} // namespace

int main(int argc, char *argv[])
{
    // argv[1]: "remove" to delete argv[2], the program's own file, first.
    if (argc > 2 && std::strcmp(argv[1], "remove") == 0)
        QFile::remove(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "threads") == 0) {
        std::printf("%s\n", resolveFromManyThreads());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "password") == 0) {
        try {
            const auto form = record_access::storedFormOf(QStringLiteral("file-pw"));
            std::printf("form %s\n", form && form->startsWith("$argon2id$") ? "argon2id" : "other");
        } catch (const VantroError &error) {
            std::printf("refused: %s\n", qPrintable(error.message()));
        }
        return 0;
    }
    const QFunctionPointer found = modules::resolve("passwords", "vantro_password_form_size");
    std::printf("%s\n", found ? "loaded" : "absent");
    return 0;
}
