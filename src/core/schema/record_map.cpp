/*
 * Converts between the QVariant values of column maps or service answers and optional record
 * fields. Each read treats a missing key or a null value as absent, and each put writes a key only
 * when the field holds a value, so absence survives a round trip. The map readers delegate to the
 * one-value forms textOf, intOf and boolOf, so both paths follow the same rules.
 */
#include "schema/record_map.h"

#include "helper/text_forms.h"

#include <cmath>

namespace record_map {
namespace {
// A missing key gives an invalid QVariant and a stored null is valid but null; both count as
// absent.
bool isAbsent(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

std::optional<QString> readText(const QVariantMap &map, const QString &key)
{
    return textOf(map.value(key));
}

std::optional<qint64> readInt(const QVariantMap &map, const QString &key)
{
    return intOf(map.value(key));
}

std::optional<bool> readBool(const QVariantMap &map, const QString &key)
{
    return boolOf(map.value(key));
}

std::optional<QString> textOf(const QVariant &v)
{
    if (isAbsent(v))
        return std::nullopt;
    return textform::of(v);
}

std::optional<qint64> intOf(const QVariant &v)
{
    if (isAbsent(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Doubles outside ±9.2e18, just under 2^63, or not finite are refused before toLongLong is
    // tried.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // A number beyond the 64-bit range converts "successfully" to a wrong whole.
        const double real = v.toDouble();
        if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
            return std::nullopt;
    }
    // Whole numbers and text such as "42" succeed here; text "5.0" fails and falls to the double
    // parse below.
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    // "5.0" and 5.0 read as 5; a value outside the 64-bit range (or "nan") is unreadable.
    const double real = v.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(real) && std::abs(real) < 9.2e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

std::optional<double> readReal(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return std::nullopt;
    bool ok = false;
    // Text is trimmed first, so " 2.5 " reads 2.5; a NaN or infinite result is treated as absent.
    const double real =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok && std::isfinite(real) ? std::optional<double>(real) : std::nullopt;
}

std::optional<StoredAmount> readAmount(const QVariantMap &map, const QString &key)
{
    return StoredAmount::read(map.value(key));
}

std::optional<bool> boolOf(const QVariant &v)
{
    if (isAbsent(v))
        return std::nullopt;
    // Only "true" or "1", ignoring case and surrounding spaces, are true; other text such as "yes"
    // is false, not absent.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1");
    }
    return v.toBool();
}

// An absent field leaves no key, so a written map carries only the fields that were set.
void put(QVariantMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

void put(QVariantMap &map, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        map.insert(key, *value);
}

void put(QVariantMap &map, const QString &key, const std::optional<double> &value)
{
    // The double goes in as its text form, as records keep numbers.
    if (value)
        map.insert(key, textform::ofDouble(*value));
}

void put(QVariantMap &map, const QString &key, const std::optional<bool> &value)
{
    if (value)
        map.insert(key, *value);
}

void put(QVariantMap &map, const QString &key, const std::optional<StoredAmount> &value)
{
    // The amount is written as its text() rather than as a number.
    if (value)
        map.insert(key, value->text());
}
} // namespace record_map
