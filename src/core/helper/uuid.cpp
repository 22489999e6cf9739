#include "helper/uuid.h"

#include <QRandomGenerator>

#include <chrono>
#include <mutex>

namespace {
// 100-nanosecond intervals between 1582-10-15 (the Gregorian reform) and 1970-01-01.
constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;

// The time field in 100-ns intervals. Two calls within one tick (or a clock that
// steps back) would repeat a time field, so the last value is kept and bumped.
quint64 nextTimestamp()
{
    static std::mutex mutex;
    static quint64 last = 0;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    quint64 now = kGregorianOffset + static_cast<quint64>(ticks);
    const std::lock_guard lock(mutex);
    if (now <= last)
        now = last + 1;
    last = now;
    return now;
}
} // namespace

QString UUID::getID()
{
    const quint64 time = nextTimestamp() & 0x0FFFFFFFFFFFFFFFULL; // 60 bits
    QRandomGenerator *random = QRandomGenerator::global();
    const quint32 clockSeq = random->generate() & 0x3FFF;
    // A random node has the multicast bit set, so it never looks like a real MAC address.
    const quint64 node = (random->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;

    const quint32 timeLow = static_cast<quint32>(time & 0xFFFFFFFF);
    const quint32 timeMid = static_cast<quint32>((time >> 32) & 0xFFFF);
    const quint32 timeHiAndVersion = static_cast<quint32>((time >> 48) & 0x0FFF) | 0x1000;
    const quint32 clockSeqAndVariant = clockSeq | 0x8000; // RFC 4122 variant: 10xx

    return QString::asprintf("%08x-%04x-%04x-%04x-%012llx", timeLow, timeMid, timeHiAndVersion,
                             clockSeqAndVariant, static_cast<unsigned long long>(node));
}
