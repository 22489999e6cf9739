/*
 * Builds record numbers from three store characters, four random alphabet characters and five time
 * digits.
 */
#include "helper/record_number.h"

namespace record_number {

namespace {
const QString kAlphabet =
    QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");
} // namespace

QString randomPart(QRandomGenerator &random)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text.append(kAlphabet.at(int(random.bounded(quint32(kAlphabet.size())))));
    return text;
}

QString make(const QString &storeID, QRandomGenerator &random, qint64 nowMs,
             const QString &separator)
{
    // A store ID shorter than three characters gives fewer; mid(2, 5) takes the third to seventh
    // digits of nowMs, so 1234567890123 gives 34567.
    return storeID.left(3) + separator + randomPart(random) + separator +
           QString::number(nowMs).mid(2, 5);
}

} // namespace record_number
