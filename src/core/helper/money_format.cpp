#include "helper/money_format.h"

#include "helper/text_forms.h"

#include <QLocale>
#include <QSet>

#include <cmath>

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
    if (noDecimals.contains(currency))
        return 0;
    if (threeDecimals.contains(currency))
        return 3;
    return 2;
}

namespace {

const QLocale &usLocale()
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us;
}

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

QString exactText(qint64 micros, const QString &symbol)
{
    const int decimals = decimalsFor(symbol);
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

} // namespace

QString format(const QVariant &amount, const QString &currency)
{
    const QString &symbol = symbolFor(currency);
    const double value = textform::toDouble(amount);
    // Amounts within Money's range are rounded exactly from their decimal
    // text; larger ones as doubles.
    if (std::abs(value) < 9.0e12)
        return exactText(Money::parse(amount).micros(), symbol);
    const QString number = usLocale().toString(std::abs(value), 'f', decimalsFor(symbol));
    return (value < 0 ? QStringLiteral("-") : QString()) + symbol + number;
}

QString format(Money amount, const QString &currency)
{
    return exactText(amount.micros(), symbolFor(currency));
}

QString formatOrDash(Money amount, const QString &currency)
{
    const QString &symbol = symbolFor(currency);
    if (minorUnits(amount.micros(), decimalsFor(symbol)) == 0)
        return QStringLiteral("-");
    return exactText(amount.micros(), symbol);
}

QString plainAmount(const QString &shown, const QString &currency)
{
    QString text = shown.trimmed();
    QString sign;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        text = text.mid(1).trimmed();
    }
    const QString &symbol = symbolFor(currency);
    if (!text.startsWith(symbol))
        return shown.trimmed();
    text = text.mid(symbol.size()).trimmed();
    text.remove(QLatin1Char(','));
    return sign + text;
}

} // namespace money_format
