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

// Amounts within Money's range are rounded exactly from their decimal text
// (half away from zero: "2.675" shows as 2.68); larger ones as doubles.
QString exactNumber(const QVariant &amount, int decimals, bool *negative)
{
    const qint64 micros = Money::parse(amount).micros();
    qint64 unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    const qint64 minor = ((micros < 0 ? -micros : micros) + unit / 2) / unit;
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    *negative = micros < 0 && minor > 0;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString number = us.toString(minor / scale);
    if (decimals > 0)
        number += QLatin1Char('.') +
                  QString::number(minor % scale).rightJustified(decimals, QLatin1Char('0'));
    return number;
}

} // namespace

QString format(const QVariant &amount, const QString &currency)
{
    const QString symbol = currency.isEmpty() ? QStringLiteral("$") : currency;
    const int decimals = decimalsFor(symbol);
    const double value = textform::toDouble(amount);
    bool negative = false;
    QString number;
    if (std::abs(value) < 9.0e12) {
        number = exactNumber(amount, decimals, &negative);
    } else {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        number = us.toString(std::abs(value), 'f', decimals);
        negative = value < 0;
    }
    return (negative ? QStringLiteral("-") : QString()) + symbol + number;
}

QString formatOrDash(const QVariant &amount, const QString &currency)
{
    const QString shown = format(amount, currency);
    // The digits after the currency text: the number as shown.
    const QString symbol = currency.isEmpty() ? QStringLiteral("$") : currency;
    const QString number = shown.mid(shown.indexOf(symbol) + symbol.size());
    for (const QChar c : number) {
        if (c.isDigit() && c != QLatin1Char('0'))
            return shown;
    }
    return QStringLiteral("-");
}

} // namespace money_format
