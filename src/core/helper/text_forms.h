#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "helper/errors.h"

// The text forms that values take in columns, request fields and backup files,
// and exact decimal arithmetic for money and quantities.
namespace textform {

// null -> "null", bool -> "true"/"false", whole numbers -> "5",
// other numbers -> the shortest text that reads back the same, with ".0" for
// whole values ("2.5", "1500.0"), text unchanged.
QString of(const QVariant &value);
QString ofDouble(double value);
QString ofInt(qint64 value);

// Reading numbers that records keep as text. Missing, empty or unreadable
// values give the fallback; "5.0" reads as the whole number 5.
qint64 toInt(const QVariant &value, qint64 fallback = 0);
double toDouble(const QVariant &value, double fallback = 0.0);

} // namespace textform

// A sum or product of money beyond what money holds.
class AmountError : public FormatError
{
public:
    AmountError();
    // Names the amount that would pass the top ("The customer's total spent
    // would be beyond what can be kept").
    explicit AmountError(const QString &message);
};

// An exact decimal amount (money, prices, tax, quantities) held as whole
// millionths, so that sums never show binary floating-point noise:
// 3 x 0.10 is 0.3, not 0.30000000000000004.
class Money
{
public:
    static constexpr qint64 kScale = 1'000'000;
    // The largest amount kept, whole units and millionths alike: what a typed
    // amount may be and what a sum or product may reach.
    static constexpr qint64 kMaxWhole = 9'000'000'000'000;
    static constexpr qint64 kMaxMicros = kMaxWhole * kScale;

    constexpr Money() = default;
    static Money fromMicros(qint64 micros);
    static Money fromInt(qint64 whole);
    // Text or number; missing, empty or unreadable values are 0.
    static Money parse(const QVariant &value);
    // As parse, for an amount that is added up: one beyond what money holds
    // (a restored or served 1e13) throws AmountError instead of reading as 0.
    static Money parseHeld(const QVariant &value);
    // As parse, for an amount that is shown or summed for show: one beyond
    // what money holds is none (shown as "-" or its stored text), never 0.
    static std::optional<Money> parseShown(const QVariant &value);

    qint64 micros() const { return m_micros; }
    double toDouble() const;
    // The documented text form: "0.3", "2.5", "1500.0".
    QString text() const;

    // Sums and products are exact or refused: beyond what money holds
    // (AmountError) they throw rather than wrap to another amount.
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator*(qint64 factor) const;
    // Product of two amounts (a price times a fractional quantity or a rate),
    // rounded half away from zero to the nearest millionth.
    Money times(Money other) const;
    // The same sums and products for figures only shown (a stored record's
    // totals): none beyond what money holds, never thrown.
    std::optional<Money> checkedAdd(Money other) const;
    std::optional<Money> checkedTimes(qint64 factor) const;
    std::optional<Money> checkedTimes(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    auto operator<=>(const Money &) const = default;

private:
    explicit constexpr Money(qint64 micros)
        : m_micros(micros)
    {
    }
    qint64 m_micros = 0;
};

// An amount as a record or the service holds it, which may be beyond what
// money holds (a restored or served 1e13): its number text to the last digit
// and, where money holds it, the amount itself. One beyond is shown and
// passed on by its text, never as 0; what computes with it takes money(),
// which refuses it (AmountError).
class StoredAmount
{
public:
    // A charged amount, stored as it is.
    StoredAmount(Money amount) // NOLINT(google-explicit-constructor)
        : m_text(amount.text())
        , m_held(amount)
    {
    }
    // None for a value that is no number (text, a flag, infinity).
    static std::optional<StoredAmount> read(const QVariant &value);

    // The documented text form ("1500.0"), to the last digit.
    const QString &text() const { return m_text; }
    const std::optional<Money> &held() const { return m_held; }
    Money money() const;
    bool isAboveZero() const;
    bool operator==(const StoredAmount &) const = default;

private:
    StoredAmount(QString text, std::optional<Money> held)
        : m_text(std::move(text))
        , m_held(held)
    {
    }
    QString m_text;
    std::optional<Money> m_held; // none beyond what money holds
};

namespace textform {

// Typed numbers that are stored for good (a purchase's prices and quantities),
// read strictly. decimalText: an optional sign, digits with an optional point
// and fraction, an optional exponent, white space around it; anything else
// (empty, absent, "NaN", "Infinity", an amount too large to hold exactly) fails
// with FormatError "Invalid double". wholeText: an optional sign and decimal
// digits (or "0x" and hexadecimal digits); anything else ("1.5", "1e3", empty)
// fails with FormatError "Invalid whole number".
Money decimalText(const std::optional<QString> &text);
qint64 wholeText(const std::optional<QString> &text);

// The documented text form of a number read as decimalText reads it, to its
// last digit: "1500" gives "1500.0", "+02.50" "2.5", "8999999999999.999999"
// stays; an exponent moves the point, digits kept ("1e3" gives "1000.0",
// "89999999999999995e-4" "8999999999999.9995"). None when the text is no
// such number, or its point would move more than 64 places.
std::optional<QString> numberForm(const QString &text);

} // namespace textform

namespace textform {

// What a whole number typed by the cashier or the owner stands for: a
// quantity is never below 0; a count (an alert quantity) may be. Typed money
// is read by money_format::readTakenAmount.
enum class Typed { Quantity, Count };

// Why a typed whole number cannot be stored, shown under its field; empty
// when it can. Text that is no whole number is left to the reader that stores it.
QString refusal(const QString &text, Typed kind);

} // namespace textform
