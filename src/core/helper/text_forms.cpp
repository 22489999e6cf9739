#include "helper/text_forms.h"

#include "helper/errors.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace textform {

QString ofDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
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
    const double real = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(real) ? static_cast<qint64>(real) : fallback;
}

double toDouble(const QVariant &value, double fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double real = value.typeId() == QMetaType::QString
                            ? value.toString().trimmed().toDouble(&ok)
                            : value.toDouble(&ok);
    return ok && std::isfinite(real) ? real : fallback;
}

} // namespace textform

namespace {
// Exact reading of a plain decimal text ("-12.345"); false for anything else.
bool parseDecimal(const QString &text, qint64 &micros)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? s : s.left(dot);
    QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (const QString &part : {whole, fraction}) {
        for (QChar c : part) {
            if (!c.isDigit() || c.unicode() > '9')
                return false;
        }
    }
    if (whole.size() > 12)
        return false;
    // Round half away from zero at the sixth decimal.
    bool roundUp = fraction.size() > 6 && fraction.at(6) >= QLatin1Char('5');
    fraction = fraction.left(6).leftJustified(6, QLatin1Char('0'));
    qint64 value =
        (whole.isEmpty() ? 0 : whole.toLongLong()) * Money::kScale + fraction.toLongLong();
    if (roundUp)
        ++value;
    micros = negative ? -value : value;
    return true;
}
} // namespace

Money Money::fromMicros(qint64 micros)
{
    return Money(micros);
}
Money Money::fromInt(qint64 whole)
{
    return Money(whole * kScale);
}

Money Money::parse(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        qint64 micros = 0;
        if (parseDecimal(value.toString(), micros))
            return Money(micros);
    }
    const double real = textform::toDouble(value, 0.0);
    if (std::abs(real) > 9.0e12)
        return {};
    return Money(std::llround(real * kScale));
}

double Money::toDouble() const
{
    return static_cast<double>(m_micros) / kScale;
}

QString Money::text() const
{
    const bool negative = m_micros < 0;
    const quint64 magnitude = negative ? quint64(-(m_micros + 1)) + 1 : quint64(m_micros);
    QString fraction = QString::number(magnitude % kScale).rightJustified(6, QLatin1Char('0'));
    while (fraction.size() > 1 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / kScale) +
           QLatin1Char('.') + fraction;
}

Money Money::times(Money other) const
{
    // 128-bit intermediate keeps large amounts exact before rounding.
    const __int128 product = static_cast<__int128>(m_micros) * other.m_micros;
    const __int128 half = kScale / 2;
    const __int128 rounded = product >= 0 ? (product + half) / kScale : (product - half) / kScale;
    return Money(static_cast<qint64>(rounded));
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
    return i == t.size();
}

// Checked decimal text without an exponent, straight to millionths (rounded
// half away from zero) without allocating; false when it does not fit.
bool plainMicros(QStringView t, qint64 &micros)
{
    t = t.trimmed();
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    qint64 whole = 0;
    qsizetype i = 0;
    for (; i < t.size() && t[i] != u'.'; ++i) {
        if (whole > 9'000'000'000'000LL / 10)
            return false;
        whole = whole * 10 + (t[i].unicode() - u'0');
    }
    qint64 fraction = 0;
    int places = 0;
    bool roundUp = false;
    for (++i; i < t.size(); ++i, ++places) {
        if (places < 6)
            fraction = fraction * 10 + (t[i].unicode() - u'0');
        else if (places == 6)
            roundUp = t[i] >= u'5';
    }
    for (; places < 6; ++places)
        fraction *= 10;
    const qint64 value = whole * Money::kScale + fraction + (roundUp ? 1 : 0);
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
    if (!text->contains(u'e', Qt::CaseInsensitive) && plainMicros(*text, micros))
        return Money::fromMicros(micros);
    bool ok = false;
    const double real = text->trimmed().toDouble(&ok);
    // Beyond this an amount can no longer be held to the millionth.
    if (!ok || !std::isfinite(real) || std::abs(real) > 9.0e12)
        throw invalid();
    return Money::parse(text->trimmed());
}

qint64 wholeText(const std::optional<QString> &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+|0[xX][0-9a-fA-F]+)\\s*$"));
    if (text && pattern.match(*text).hasMatch()) {
        QString t = text->trimmed();
        const bool negative = t.startsWith(QLatin1Char('-'));
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
            t.remove(0, 1);
        bool ok = false;
        const qint64 value = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? t.mid(2).toLongLong(&ok, 16)
                                 : t.toLongLong(&ok, 10);
        if (ok)
            return negative ? -value : value;
    }
    throw FormatError(QStringLiteral("Invalid whole number: \"%1\"").arg(text.value_or(QString())));
}

} // namespace textform
