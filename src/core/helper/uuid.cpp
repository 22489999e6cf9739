#include "helper/uuid.h"

#include <QDateTime>
#include <QRandomGenerator>

QString UUID::getID()
{
    // 100-nanosecond intervals since 15 October 1582 (RFC 4122).
    constexpr quint64 kGregorianOffset = 0x01B21DD213814000ULL;
    const quint64 time =
        quint64(QDateTime::currentMSecsSinceEpoch()) * 10'000ULL + kGregorianOffset;
    const quint32 timeLow = quint32(time & 0xFFFFFFFFULL);
    const quint16 timeMid = quint16((time >> 32) & 0xFFFF);
    const quint16 timeHigh = quint16(((time >> 48) & 0x0FFF) | 0x1000); // version 1
    // Clock sequence and node are drawn afresh each time; the node carries
    // the multicast bit, as a node that is not a network address must.
    const quint16 clockSeq = quint16((QRandomGenerator::global()->generate() & 0x3FFF) | 0x8000);
    const quint64 node =
        (QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(timeLow, 8, 16, QLatin1Char('0'))
        .arg(timeMid, 4, 16, QLatin1Char('0'))
        .arg(timeHigh, 4, 16, QLatin1Char('0'))
        .arg(clockSeq, 4, 16, QLatin1Char('0'))
        .arg(node, 12, 16, QLatin1Char('0'));
}
