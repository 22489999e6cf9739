#include "helper/money_format.h"

#include "helper/text_forms.h"

#include <QRegularExpression>
#include <QSet>

namespace money_format {

int decimalsFor(const QString &currency)
{
    static const QSet<QString> noDecimals{
        QStringLiteral("BIF"), QStringLiteral("CLP"), QStringLiteral("DJF"), QStringLiteral("GNF"),
        QStringLiteral("ISK"), QStringLiteral("JPY"), QStringLiteral("KMF"), QStringLiteral("KRW"),
        QStringLiteral("PYG"), QStringLiteral("RWF"), QStringLiteral("UGX"), QStringLiteral("UYI"),
        QStringLiteral("VND"), QStringLiteral("VUV"), QStringLiteral("XAF"), QStringLiteral("XOF"),
        QStringLiteral("XPF")};
    static const QSet<QString> threeDecimals{
        QStringLiteral("BHD"), QStringLiteral("IQD"), QStringLiteral("JOD"), QStringLiteral("KWD"),
        QStringLiteral("LYD"), QStringLiteral("OMR"), QStringLiteral("TND")};
    // The store keeps its currency text as typed: "kwd" is still dinars.
    const QString code = currency.toUpper();
    if (noDecimals.contains(code))
        return 0;
    if (threeDecimals.contains(code))
        return 3;
    return 2;
}

namespace {

const QString &symbolFor(const QString &currency)
{
    static const QString dollar = QStringLiteral("$");
    return currency.isEmpty() ? dollar : currency;
}

// An amount in millionths rounded exactly to the shown decimals (half away
// from zero: 2.675 shows as 2.68), as minor units.
qint64 minorUnits(qint64 micros, int decimals)
{
    qint64 unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    return ((micros < 0 ? -micros : micros) + unit / 2) / unit;
}

QString exactText(qint64 micros, const QString &symbol, int decimals)
{
    const qint64 minor = minorUnits(micros, decimals);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text;
    if (micros < 0 && minor > 0)
        text += QLatin1Char('-');
    text += symbol;
    // Thousands grouped with commas, as the United States English locale does.
    const QString whole = QString::number(minor / scale);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += QLatin1Char(',');
        text += whole.at(i);
    }
    if (decimals > 0) {
        text += QLatin1Char('.');
        text += QString::number(minor % scale).rightJustified(decimals, QLatin1Char('0'));
    }
    return text;
}

QString exactText(qint64 micros, const QString &symbol)
{
    return exactText(micros, symbol, decimalsFor(symbol));
}

} // namespace

QString format(const QVariant &amount, const QString &currency)
{
    // Read as a record's amount is: one beyond what money holds shows its
    // stored text, never a figure rounded through a double.
    if (const std::optional<StoredAmount> stored = StoredAmount::read(amount))
        return format(*stored, currency);
    return format(Money(), currency);
}

QString format(Money amount, const QString &currency)
{
    return exactText(amount.micros(), symbolFor(currency));
}

QString format(const StoredAmount &amount, const QString &currency)
{
    return amount.held() ? format(*amount.held(), currency) : amount.text();
}

QString fieldText(const QString &stored, const QString &currency)
{
    const int decimals = decimalsFor(symbolFor(currency));
    const std::optional<QString> form = textform::numberForm(stored);
    if (!form)
        return stored;
    const QString fraction = form->section(QLatin1Char('.'), 1);
    if (fraction != QLatin1String("0") && fraction.size() > decimals)
        return stored;
    try {
        return exactText(textform::decimalText(*form).micros(), QString(), decimals);
    } catch (const FormatError &) {
        return stored; // beyond what money holds
    }
}

QString formatHeld(const std::optional<Money> &amount, const QString &currency)
{
    return amount ? format(*amount, currency) : QStringLiteral("-");
}

QString formatOrDash(Money amount, const QString &currency)
{
    const QString &symbol = symbolFor(currency);
    if (minorUnits(amount.micros(), decimalsFor(symbol)) == 0)
        return QStringLiteral("-");
    return exactText(amount.micros(), symbol);
}

namespace {

// "1,234,567" or "12": whole digits, grouped by threes or not at all.
bool wellGrouped(const QString &whole)
{
    static const QRegularExpression grouped(
        QStringLiteral("^(?:[0-9]+|[0-9]{1,3}(?:,[0-9]{3})+)$"));
    return grouped.match(whole).hasMatch();
}

// The number after the sign and the currency text: `text` loses both;
// false when the text shows no currency text (then it is left as it is).
bool takeCurrency(QString &text, QString &sign, const QString &currency)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        text = text.mid(1).trimmed();
    }
    const QString &symbol = symbolFor(currency);
    if (!text.startsWith(symbol))
        return false;
    text = text.mid(symbol.size()).trimmed();
    return true;
}

} // namespace

QString plainAmount(const QString &shown, const QString &currency)
{
    QString text = shown;
    QString sign;
    if (!takeCurrency(text, sign, currency))
        return shown.trimmed();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    if (whole.contains(QLatin1Char(',')) && wellGrouped(whole))
        text = whole.split(QLatin1Char(',')).join(QString()) + text.mid(whole.size());
    return sign + text;
}

namespace {

// readTyped with at most `decimals` decimals; amounts below 0 refused unless
// `belowZero`.
TypedAmount readWithDecimals(const QString &typed, const QString &currency, int decimals,
                             bool belowZero)
{
    QString text = typed;
    QString sign;
    takeCurrency(text, sign, currency);
    static const QRegularExpression shape(QStringLiteral("^([0-9][0-9,]*)?(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch parts = shape.match(text);
    const QString whole = parts.captured(1);
    const QString fraction = parts.captured(2);
    if (!parts.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return {std::nullopt, QStringLiteral("Enter a valid amount")};
    if (!whole.isEmpty() && !wellGrouped(whole)) {
        return {std::nullopt,
                QStringLiteral("Use a dot for decimals and commas only between thousands, "
                               "as in 1,234.50")};
    }
    // Zeros past the currency's decimals change no amount: "1500.0", the
    // form amounts are stored in, is a whole yen.
    qsizetype places = fraction.size();
    while (places > decimals && fraction.at(places - 1) == QLatin1Char('0'))
        --places;
    if (places > decimals) {
        return {std::nullopt, decimals == 0
                                  ? QStringLiteral("Enter a whole amount")
                                  : QStringLiteral("Enter at most %1 decimals").arg(decimals)};
    }
    QString digits = whole;
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    const QString plain =
        sign + digits + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    // Read to the last digit: all that money holds is taken, its top and
    // bottom too, and the first amount beyond either is refused naming it.
    std::optional<Money> amount;
    try {
        amount = textform::decimalText(plain);
    } catch (const FormatError &) {
        if (sign.isEmpty()) {
            return {std::nullopt, QStringLiteral("Enter an amount up to %1")
                                      .arg(format(Money::fromInt(Money::kMaxWhole), currency))};
        }
        if (belowZero) {
            return {std::nullopt, QStringLiteral("Enter an amount from %1")
                                      .arg(format(Money::fromInt(-Money::kMaxWhole), currency))};
        }
    }
    if (!amount || (!belowZero && *amount < Money()))
        return {std::nullopt, QStringLiteral("Enter a valid amount")};
    return {amount, QString()};
}

} // namespace

TypedAmount readTyped(const QString &typed, const QString &currency)
{
    return readWithDecimals(typed, currency, decimalsFor(symbolFor(currency)), true);
}

TypedAmount readTakenAmount(const QString &typed, const QString &currency)
{
    return readWithDecimals(typed, currency, decimalsFor(symbolFor(currency)), false);
}

TypedAmount readTakenCost(const QString &typed, const QString &currency)
{
    // Money keeps millionths.
    return readWithDecimals(typed, currency, 6, false);
}

} // namespace money_format
