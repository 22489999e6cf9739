#pragma once

#include <QString>

#include <functional>

// What every benchmark needs: the size of the store, and pairs of
// measurements whose ratio is reported.
namespace bench {

struct Size
{
    int products = 100'000;
    int categories = 50;
    int imageEvery = 10;        // one product in ten has a picture
    int imageBytes = 50 * 1024; // of this many bytes, as base64 text
    int queued = 1000;          // pending product writes
    bool smoke = false;
};

const Size &size();

// Target of a pair: the Vantro time must stay within maxRatio of the baseline
// and (when set) under maxMillis per operation.
struct Target
{
    double maxRatio = 1.5;
    double maxMillis = 0.0;
    int iterations = 0; // fixed count for slow, noisy operations (0: let the library decide)
};
void setTarget(const QString &group, Target target);

// A further figure of a group, printed after its target in the table (e.g.
// "peak 120 MB <= 300"); `met` counts like the time target.
void setNote(const QString &group, const QString &note, bool met);

// Registers "group/vantro" and "group/baseline"; each function runs one
// operation. A setup runs before each operation, outside the measured time.
void addPair(const QString &group, std::function<void()> vantro, std::function<void()> baseline,
             std::function<void()> setupVantro = {}, std::function<void()> setupBaseline = {});

} // namespace bench
