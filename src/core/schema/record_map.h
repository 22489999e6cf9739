#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "helper/text_forms.h"

// Reading record fields out of column maps and service answers, and writing
// them back. A missing or null value stays absent; numbers that records keep
// as text take their text form ("5", "2.5").
namespace record_map {
std::optional<QString> readText(const QVariantMap &map, const QString &key);
std::optional<qint64> readInt(const QVariantMap &map, const QString &key);
std::optional<double> readReal(const QVariantMap &map, const QString &key);
std::optional<bool> readBool(const QVariantMap &map, const QString &key);
// The same readings of one value, for a reader that walks a map once.
std::optional<QString> textOf(const QVariant &value);
std::optional<qint64> intOf(const QVariant &value);
std::optional<bool> boolOf(const QVariant &value);
// An amount to its last digit (a number by its shortest text), held as
// money where money holds it; none when it is absent or no number.
std::optional<StoredAmount> readAmount(const QVariantMap &map, const QString &key);

void put(QVariantMap &map, const QString &key, const std::optional<QString> &value);
void put(QVariantMap &map, const QString &key, const std::optional<qint64> &value);
void put(QVariantMap &map, const QString &key, const std::optional<double> &value); // as text
void put(QVariantMap &map, const QString &key, const std::optional<bool> &value);
void put(QVariantMap &map, const QString &key, const std::optional<StoredAmount> &value); // as text
} // namespace record_map
