#include "helper/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace json_text {

void appendString(QString &out, const QString &text)
{
    // Printable ASCII without quotes or backslashes goes as it is (most texts
    // a request carries); anything else takes QJsonDocument's own escaping.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
               c != QLatin1Char('\\');
    });
    if (plain) {
        out += QLatin1Char('"');
        out += text;
        out += QLatin1Char('"');
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out += QString::fromUtf8(array.mid(1, array.size() - 2));
}

namespace {

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' ||
           c == u'E';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the text is a number as JSON writes one: an optional "-", 0 or
// digits without a leading 0, an optional fraction and exponent.
bool isJsonNumber(QStringView number)
{
    qsizetype i = 0;
    const qsizetype n = number.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(number.at(i)))
            ++i;
        return i > from;
    };
    if (i < n && number.at(i) == u'-')
        ++i;
    if (i < n && number.at(i) == u'0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && number.at(i) == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (number.at(i) == u'e' || number.at(i) == u'E')) {
        ++i;
        if (i < n && (number.at(i) == u'+' || number.at(i) == u'-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// A number as its significant digits (no leading or trailing zeros) and
// where the point falls among them: 0.digits times ten to `point`.
struct Decimal
{
    bool negative = false;
    QString digits;
    qint64 point = 0;
    bool operator==(const Decimal &) const = default;
};

// Exponents past this make no amount; their numbers are compared as written.
constexpr qint64 kExponentLimit = 1'000'000;

// Reads a JSON number, or a double as QString::number writes it ("1e+16").
Decimal decimalOf(QStringView number)
{
    Decimal d;
    qsizetype i = 0;
    if (i < number.size() && number.at(i) == u'-') {
        d.negative = true;
        ++i;
    }
    qint64 wholeDigits = 0;
    bool afterPoint = false;
    for (; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (c == u'.') {
            afterPoint = true;
            continue;
        }
        if (!isDigit(c))
            break;
        if (d.digits.isEmpty() && c == u'0') {
            if (afterPoint)
                --d.point; // a zero between the point and the first digit
            continue;
        }
        d.digits += c;
        if (!afterPoint)
            ++wholeDigits;
    }
    d.point += wholeDigits;
    if (i < number.size()) { // the exponent
        bool ok = false;
        const qint64 exponent = number.sliced(i + 1).toLongLong(&ok);
        d.point += ok ? std::clamp(exponent, -kExponentLimit, kExponentLimit) : kExponentLimit;
    }
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d = Decimal{d.negative, {}, 0};
    return d;
}

// The number with no exponent, to its last digit ("12345678901234567e-3"
// gives "12345678901234.567"); none when that would be too long to be an amount.
std::optional<QString> plainForm(const Decimal &d)
{
    constexpr qint64 longest = 64;
    if (d.point > longest || d.point < -longest)
        return std::nullopt;
    QString out = d.negative ? QStringLiteral("-") : QString();
    const qsizetype count = d.digits.size();
    if (d.point <= 0) {
        out += QStringLiteral("0.") + QString(-d.point, QLatin1Char('0')) + d.digits;
    } else if (d.point >= count) {
        out += d.digits + QString(d.point - count, QLatin1Char('0')) + QStringLiteral(".0");
    } else {
        out += d.digits.left(d.point) + QLatin1Char('.') + d.digits.mid(d.point);
    }
    return out;
}

// Whether Qt's reader keeps the number as it is written: a whole number
// within 64 bits stays an integer; any other with at most fifteen
// significant digits a double reads back; a longer one only when the
// shortest form of its double has the same digits.
bool readerKeeps(QStringView number, const Decimal &d)
{
    const bool whole = !number.contains(u'.') && !number.contains(u'e', Qt::CaseInsensitive);
    bool fits = false;
    if (whole)
        (void)number.toLongLong(&fits);
    if (fits || d.digits.size() <= 15)
        return true;
    const double real = number.toDouble();
    return std::isfinite(real) &&
           decimalOf(QString::number(real, 'g', QLocale::FloatingPointShortest)) == d;
}

} // namespace

std::optional<QString> plainNumber(QStringView number)
{
    return plainForm(decimalOf(number));
}

QString keepNumbersExact(const QString &json)
{
    QString out;
    qsizetype copied = 0; // json up to here is in `out` already
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            continue;
        }
        if (!(c == u'-' || (c >= u'0' && c <= u'9')))
            continue;
        const qsizetype start = i;
        qsizetype end = i + 1;
        while (end < json.size() && isNumberChar(json.at(end)))
            ++end;
        const QStringView number = QStringView(json).sliced(start, end - start);
        i = end - 1;
        // What is no JSON number is left for the reader to refuse.
        if (!isJsonNumber(number))
            continue;
        const Decimal decimal = decimalOf(number);
        if (readerKeeps(number, decimal))
            continue;
        const bool exponent = number.contains(u'e', Qt::CaseInsensitive);
        const std::optional<QString> plain = exponent ? plainForm(decimal) : std::nullopt;
        out += QStringView(json).sliced(copied, start - copied);
        out += QLatin1Char('"');
        out += plain ? QStringView(*plain) : number;
        out += QLatin1Char('"');
        copied = end;
    }
    if (copied == 0)
        return json;
    out += QStringView(json).sliced(copied);
    return out;
}

} // namespace json_text
