#pragma once

#include <QRandomGenerator>
#include <QString>

// The numbers people see on sales and web-shop orders: the store's first
// three characters, four random characters and five digits of the time,
// joined by a separator ("" for a sale's "st7AbCd12345", "-" for an order's
// "st7-AbCd-12345").
namespace record_number {

// Four characters, each drawn uniformly from
// "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890".
QString randomPart(QRandomGenerator &random);

// nowMs: the time in whole milliseconds since the epoch; its digits at
// positions 2 to 6 close the number.
QString make(const QString &storeID, QRandomGenerator &random, qint64 nowMs,
             const QString &separator = {});

} // namespace record_number
