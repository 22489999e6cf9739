/*
 * Turns column and request values into their text forms, reads numbers back, and keeps money as
 * whole millionths in a 64-bit integer. Every Money sum or product is first formed in 128 bits and
 * passed through held, which bounds it to plus or minus kMaxMicros. checked turns a result out of
 * range into AmountError, while the checked* methods turn it into none. Plain decimal text is read
 * digit by digit (parseDecimal, plainMicros), and other numbers go through the shortest fixed text
 * of their double. StoredAmount keeps the normalized number text even when Money cannot hold it,
 * so parseHeld and parseShown can tell an amount beyond range from an unreadable one, which reads
 * as 0.
 */
#include "helper/text_forms.h"

#include "helper/errors.h"
#include "helper/json_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace textform {

QString ofDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // This is the shortest fixed text that reads back as the same double: 1500 gives "1500" and
    // gets ".0" here, and 0.1 gives "0.1", not its 17-digit expansion.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

QString ofInt(qint64 value)
{
    return QString::number(value);
}

QString of(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // All integer kinds print through qint64, so a 5 held as a short or as an int gives the
        // same "5".
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return ofDouble(value.toDouble());
    default:
        return value.toString();
    }
}

qint64 toInt(const QVariant &value, qint64 fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok)
        return whole;
    // Text such as "5.0" or " 7.9 " fails the integer reading and is taken as a double, then
    // truncated toward zero: "7.9" gives 7 and "-7.9" gives -7. A non-finite reading gives the
    // fallback.
    const double real = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(real) ? static_cast<qint64>(real) : fallback;
}

double toDouble(const QVariant &value, double fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    // Only text is trimmed before reading; other types convert directly, and a non-finite result
    // gives the fallback.
    const double real = value.typeId() == QMetaType::QString
                            ? value.toString().trimmed().toDouble(&ok)
                            : value.toDouble(&ok);
    return ok && std::isfinite(real) ? real : fallback;
}

} // namespace textform

namespace {
// Exact reading of a plain decimal text ("-12.345"); false for anything else.
// Reports read it for every amount of every row: digits are taken in one
// pass, without copies.
bool parseDecimal(QStringView s, qint64 &micros)
{
    s = s.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    qsizetype i = 0;
    qint64 whole = 0;
    for (; i < s.size() && s[i] != u'.'; ++i) {
        const char16_t c = s[i].unicode();
        // The 14th whole digit is refused before whole can overflow; 13 digits still fit, and the
        // next check bounds them by kMaxWhole.
        if (c < u'0' || c > u'9' || i >= 13)
            return false;
        whole = whole * 10 + (c - u'0');
    }
    if (whole > Money::kMaxWhole)
        return false;
    const qsizetype wholeDigits = i;
    qint64 fraction = 0;
    qsizetype fractionDigits = 0;
    bool roundUp = false;
    if (i < s.size()) { // the point
        for (++i; i < s.size(); ++i, ++fractionDigits) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            // Only six decimals are kept. The seventh decides rounding, and any later digit must
            // still be a digit but is otherwise ignored: "1.2345675" gives 1234567 plus one, that
            // is 1234568 millionths.
            if (fractionDigits < 6)
                fraction = fraction * 10 + (c - u'0');
            else if (fractionDigits == 6)
                roundUp = c >= u'5'; // half away from zero at the sixth decimal
        }
    }
    // A lone sign or a bare point has no digits at all and is refused, while "5." and ".5" are
    // accepted.
    if (wholeDigits == 0 && fractionDigits == 0)
        return false;
    for (qsizetype d = fractionDigits; d < 6; ++d)
        fraction *= 10;
    qint64 value = whole * Money::kScale + fraction;
    if (roundUp)
        ++value;
    // This is checked after rounding, so "9000000000000.0000005" rounds one millionth past
    // kMaxMicros and is refused.
    if (value > Money::kMaxMicros)
        return false;
    micros = negative ? -value : value;
    return true;
}
} // namespace

AmountError::AmountError()
    : FormatError(QStringLiteral("The amount is beyond what can be kept"))
{
}

AmountError::AmountError(const QString &message)
    : FormatError(message)
{
}

namespace {
std::optional<qint64> held(__int128 micros)
{
    // The range is symmetric: -kMaxMicros is the lowest amount kept, well inside what qint64 can
    // hold.
    if (micros > Money::kMaxMicros || micros < -Money::kMaxMicros)
        return std::nullopt;
    return static_cast<qint64>(micros);
}

__int128 roundedProduct(qint64 a, qint64 b)
{
    // 128-bit intermediate keeps large amounts exact before rounding.
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 half = Money::kScale / 2;
    // Dividing the millionths-squared product by kScale gives millionths again. C++ division
    // truncates toward zero, so half is added or subtracted by sign: 1.5 times 0.333333 is
    // 499999500000, plus 500000 is 500000000000, giving 500000 (0.5).
    return product >= 0 ? (product + half) / Money::kScale : (product - half) / Money::kScale;
}
// Within what money holds, or refused.
qint64 checked(__int128 micros)
{
    const auto kept = held(micros);
    if (!kept)
        throw AmountError();
    return *kept;
}
} // namespace

std::optional<Money> Money::checkedAdd(Money other) const
{
    // Adding in 128 bits means two amounts near the top cannot wrap before held sees the true sum.
    const auto sum = held(static_cast<__int128>(m_micros) + other.m_micros);
    return sum ? std::optional(Money(*sum)) : std::nullopt;
}

std::optional<Money> Money::checkedTimes(qint64 factor) const
{
    const auto product = held(static_cast<__int128>(m_micros) * factor);
    return product ? std::optional(Money(*product)) : std::nullopt;
}

std::optional<Money> Money::checkedTimes(Money other) const
{
    const auto product = held(roundedProduct(m_micros, other.m_micros));
    return product ? std::optional(Money(*product)) : std::nullopt;
}

Money Money::fromMicros(qint64 micros)
{
    return Money(micros);
}
Money Money::fromInt(qint64 whole)
{
    // fromInt(9000000000001) exceeds kMaxMicros and throws AmountError rather than building an
    // amount out of range.
    return Money(checked(static_cast<__int128>(whole) * kScale));
}

Money Money::operator+(Money other) const
{
    return Money(checked(static_cast<__int128>(m_micros) + other.m_micros));
}

Money Money::operator-(Money other) const
{
    return Money(checked(static_cast<__int128>(m_micros) - other.m_micros));
}

Money Money::operator*(qint64 factor) const
{
    return Money(checked(static_cast<__int128>(m_micros) * factor));
}

Money Money::parse(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    qint64 micros = 0;
    if (value.typeId() == QMetaType::QString) {
        // The string is read in place through its stored data, without the copy toString would
        // make.
        if (parseDecimal(*static_cast<const QString *>(value.constData()), micros))
            return Money(micros);
    } else if (value.typeId() == QMetaType::QByteArray) {
        if (parseDecimal(value.toString(), micros))
            return Money(micros);
    }
    // Numbers, and text that is no plain decimal such as "1e3", are read as a double. Unreadable
    // text gives 0.0, whose text "0" then reads as 0 below.
    const double real = textform::toDouble(value, 0.0);
    if (std::abs(real) > 9.0e12)
        return {};
    // The decimals the number stands for (its shortest text): 72057602039.481
    // times a million as a double would be some millionths off.
    char digits[400];
    // Fixed notation with no precision gives the shortest digits that read back the same; values
    // up to 9e12 need far fewer than 400 characters.
    const auto written =
        std::to_chars(digits, digits + sizeof digits, real, std::chars_format::fixed);
    if (written.ec == std::errc() &&
        parseDecimal(QString::fromLatin1(digits, written.ptr - digits), micros))
        return Money(micros);
    // This is reached only if that text cannot be read; the double is then scaled and rounded to
    // the nearest millionth.
    return Money(std::llround(real * kScale));
}

double Money::toDouble() const
{
    // Read from the exact text, the double nearest the amount: the millionths
    // divided as a double round twice.
    return text().toDouble();
}

QString Money::text() const
{
    const bool negative = m_micros < 0;
    // Negating m_micros + 1 avoids overflow when m_micros is the lowest qint64, and the added 1
    // restores the magnitude in unsigned arithmetic.
    const quint64 magnitude = negative ? quint64(-(m_micros + 1)) + 1 : quint64(m_micros);
    QString fraction = QString::number(magnitude % kScale).rightJustified(6, QLatin1Char('0'));
    // Trailing zeros go but one digit stays: 1500000000 millionths gives "1500.0", and -300000
    // gives "-0.3".
    while (fraction.size() > 1 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / kScale) +
           QLatin1Char('.') + fraction;
}

Money Money::times(Money other) const
{
    return Money(checked(roundedProduct(m_micros, other.m_micros)));
}

namespace textform {

namespace {
// An optional sign, digits with an optional point and fraction (or a point and
// digits), an optional exponent; white space around it.
bool isDecimalText(QStringView t)
{
    t = t.trimmed();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype mantissa = digits();
    // Digits on either side of the point count together, so ".5" and "5." pass but "." alone does
    // not. An exponent needs at least one digit after its sign.
    if (i < t.size() && t[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Any character left over, such as "12abc" or "1.2.3", fails the whole text.
    return i == t.size();
}

// Checked decimal text without an exponent, straight to millionths (rounded
// half away from zero) without allocating; false when it does not fit.
bool plainMicros(QStringView t, qint64 &micros)
{
    // Digits are not checked here: decimalText passes only text that isDecimalText accepted and
    // that has no exponent.
    t = t.trimmed();
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    qint64 whole = 0;
    qsizetype i = 0;
    for (; i < t.size() && t[i] != u'.'; ++i) {
        // A whole part above 900000000000 before another digit cannot fit, so the text is refused
        // before whole * kScale could overflow qint64.
        if (whole > 9'000'000'000'000LL / 10)
            return false;
        whole = whole * 10 + (t[i].unicode() - u'0');
    }
    qint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    bool finer = false; // any digit past the millionths
    // With no point, i is already at the end, so the increment skips this loop.
    for (++i; i < t.size(); ++i, ++places) {
        if (places < 6)
            fraction = fraction * 10 + (t[i].unicode() - u'0');
        else if (places == 6)
            roundUp = t[i] >= u'5';
        if (places >= 6 && t[i] != u'0')
            finer = true;
    }
    for (; places < 6; ++places)
        fraction *= 10;
    qint64 value = whole * Money::kScale + fraction;
    // The range is checked on the text itself: 9000000000000.0000001 is
    // beyond it, though it rounds to its top.
    if (value > Money::kMaxMicros || (value == Money::kMaxMicros && finer))
        return false;
    // Rounding happens after the range check, so "8999999999999.9999995" still rounds up to
    // exactly kMaxMicros.
    if (roundUp)
        ++value;
    micros = negative ? -value : value;
    return true;
}
} // namespace

Money decimalText(const std::optional<QString> &text)
{
    const auto invalid = [&] {
        return FormatError(QStringLiteral("Invalid double: \"%1\"").arg(text.value_or(QString())));
    };
    if (!text || !isDecimalText(*text))
        throw invalid();
    qint64 micros = 0;
    // Without an exponent the digits are read exactly. With one, the number goes through a double
    // and Money::parse, which reads that double's shortest text, so "1.5e3" gives 1500.0.
    if (!text->contains(u'e', Qt::CaseInsensitive)) {
        // Exact to the last digit: beyond what money holds by a millionth is beyond it.
        if (!plainMicros(*text, micros))
            throw invalid();
        return Money::fromMicros(micros);
    }
    bool ok = false;
    const double real = text->trimmed().toDouble(&ok);
    // Beyond this an amount can no longer be held to the millionth.
    if (!ok || !std::isfinite(real) || std::abs(real) > 9.0e12)
        throw invalid();
    return Money::parse(text->trimmed());
}

std::optional<QString> numberForm(const QString &text)
{
    QStringView t = QStringView(text).trimmed();
    if (!isDecimalText(t))
        return std::nullopt;
    QString form;
    // A leading '+' is dropped and a '-' is kept even on zero, so "-0.00" gives "-0.0".
    // isDecimalText guarantees that t is not empty here.
    if (t.front() == u'-' || t.front() == u'+') {
        if (t.front() == u'-')
            form += QLatin1Char('-');
        t = t.sliced(1);
    }
    // The exponent moves the point in the text itself: a double would keep
    // no more than 16 of its digits.
    std::optional<QString> plain;
    if (t.contains(u'e', Qt::CaseInsensitive)) {
        plain = json_text::plainNumber(t);
        if (!plain)
            return std::nullopt;
        t = *plain;
    }
    const qsizetype point = t.indexOf(u'.');
    QStringView whole = point < 0 ? t : t.first(point);
    QStringView fraction = point < 0 ? QStringView() : t.sliced(point + 1);
    // Leading zeros go but one stays, trailing fraction zeros all go, and an empty side becomes
    // "0", so ".5" gives "0.5".
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    form += whole.isEmpty() ? QStringView(u"0") : whole;
    form += QLatin1Char('.');
    form += fraction.isEmpty() ? QStringView(u"0") : fraction;
    return form;
}

} // namespace textform

std::optional<StoredAmount> StoredAmount::read(const QVariant &value)
{
    // Flags are refused outright. Other non-text values are first turned into text by of, where
    // NaN and infinity give words that numberForm rejects.
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    const bool text =
        value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    const std::optional<QString> form =
        textform::numberForm(text ? value.toString() : textform::of(value));
    if (!form)
        return std::nullopt;
    try {
        // decimalText rounds to six decimals, so a held amount's text is Money's own: "1.0000005"
        // is kept as "1.000001". A form that decimalText refuses keeps its normalized text with no
        // amount.
        const Money amount = textform::decimalText(*form);
        return StoredAmount(amount.text(), amount);
    } catch (const FormatError &) {
        return StoredAmount(*form, std::nullopt);
    }
}

Money StoredAmount::money() const
{
    if (!m_held)
        throw AmountError();
    return *m_held;
}

Money Money::parseHeld(const QVariant &value)
{
    // Most amounts are read at once, to the last digit; what is left is
    // none (0) or one beyond what money holds.
    if (value.typeId() == QMetaType::QString) {
        // Text that decimalText refuses, whether invalid or beyond range, is looked at again by
        // StoredAmount::read below.
        try {
            return textform::decimalText(*static_cast<const QString *>(value.constData()));
        } catch (const FormatError &) {
        }
    } else if (const Money amount = parse(value); amount != Money() && Money().checkedAdd(amount)) {
        return amount;
    }
    // parse gives 0 both for a zero and for a number beyond 9e12, so both come here. A double 1e13
    // reads as "10000000000000.0", decimalText refuses its 14th digit, and money() throws
    // AmountError, while unreadable values give no StoredAmount and read as 0.
    const std::optional<StoredAmount> amount = StoredAmount::read(value);
    return amount ? amount->money() : Money();
}

std::optional<Money> Money::parseShown(const QVariant &value)
{
    try {
        return parseHeld(value);
    } catch (const AmountError &) {
        return std::nullopt;
    }
}

bool StoredAmount::isAboveZero() const
{
    // Without a held amount the value is beyond range, so its sign alone decides. A held amount is
    // compared with zero, so 0 is not above it.
    return m_held ? *m_held > Money() : !m_text.startsWith(QLatin1Char('-'));
}

namespace textform {

qint64 wholeText(const std::optional<QString> &text)
{
    // This matches a sign and decimal or "0x" hexadecimal digits, with white space around; "1.5",
    // "1e3" and empty text fail the match and throw below.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+|0[xX][0-9a-fA-F]+)\\s*$"));
    if (text && pattern.match(*text).hasMatch()) {
        QString t = text->trimmed();
        const bool negative = t.startsWith(QLatin1Char('-'));
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
            t.remove(0, 1);
        bool ok = false;
        // The magnitude is read without its sign and negated afterwards, so "-0x10" gives -16. A
        // magnitude too large for qint64 leaves ok false and throws.
        const qint64 value = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? t.mid(2).toLongLong(&ok, 16)
                                 : t.toLongLong(&ok, 10);
        if (ok)
            return negative ? -value : value;
    }
    throw FormatError(QStringLiteral("Invalid whole number: \"%1\"").arg(text.value_or(QString())));
}

} // namespace textform

namespace textform {

QString refusal(const QString &text, Typed kind)
{
    const QString t = text.trimmed();
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(t).hasMatch())
        return {};
    bool ok = false;
    // Digits that overflow qint64 fail to read and are refused as too large, for a count as well
    // as a quantity: "99999999999999999999" gives "Enter a smaller quantity".
    const qint64 value = t.toLongLong(&ok);
    // A quantity is also an amount (quantity times price): it stays within money's range.
    if (!ok || (kind == Typed::Quantity && value > Money::kMaxWhole))
        return QStringLiteral("Enter a smaller quantity");
    // Counts may be negative, while a quantity below 0 is refused; a quantity of 0 passes.
    if (kind == Typed::Quantity && value < 0)
        return QStringLiteral("Enter a valid quantity");
    return {};
}

} // namespace textform
