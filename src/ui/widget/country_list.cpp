/*
 * Builds, on first use, the list of countries the picker offers, and finds entries in it. build
 * walks every QLocale territory, keeps each two-letter code once, and asks the dial_codes module's
 * function for its calling code, dropping codes that get 0. It then sorts the list by native name.
 * countries() keeps the result in a function-local static, so a module missing at that first call
 * leaves the list empty for the rest of the run.
 */
#include "widget/country_list.h"

#include "helper/modules.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace country_list {
namespace {

// The name a country gives itself: the native name in its most likely
// language, else in the first language its data lists.
QString nativeName(QLocale::Territory territory)
{
    // With any language, Qt picks a likely locale; the territory check rejects a locale it
    // resolved to a different territory.
    const QLocale likely(QLocale::AnyLanguage, territory);
    if (likely.territory() == territory && !likely.nativeTerritoryName().isEmpty())
        return likely.nativeTerritoryName();
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, territory);
    for (const QLocale &locale : locales) {
        const QString name = locale.nativeTerritoryName();
        if (!name.isEmpty())
            return name;
    }
    // The last resort is the English name Qt keeps for the territory.
    return QLocale::territoryToString(territory);
}

using DialCodeFunction = int (*)(const char *region);

QList<Country> build()
{
    // The codes come from libphonenumber, through a module loaded here
    // (widget/dial_codes_module.cpp).
    const auto dialCode = modules::function<DialCodeFunction>("dial_codes", "vantro_dial_code");
    QList<Country> list;
    if (!dialCode)
        return list;
    QSet<QString> seen;
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const auto territory = QLocale::Territory(t);
        const QString code = QLocale::territoryToCode(territory);
        // Codes not two letters long, and codes an earlier territory already took, are skipped, so
        // each region appears at most once.
        if (code.size() != 2 || seen.contains(code))
            continue;
        const int dial = dialCode(code.toLatin1().constData());
        if (dial == 0)
            continue; // not a country that has telephones of its own
        seen.insert(code);
        list.append({code, nativeName(territory), dial});
    }
    QCollator collator(QLocale(QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case-insensitive English collation orders the native names; stable_sort keeps territory
    // order among equal names.
    std::stable_sort(list.begin(), list.end(), [&collator](const Country &a, const Country &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return list;
}

} // namespace

const QList<Country> &countries()
{
    static const QList<Country> list = build();
    return list;
}

int indexOf(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return -1;
    // A leading plus is dropped for the dial match only, so "+43" and "43" both find the country
    // with 43. Dial codes shared by several countries match the first in name order.
    const QString dial = wanted.startsWith(QLatin1Char('+')) ? wanted.mid(1) : wanted;
    const QList<Country> &list = countries();
    for (int i = 0; i < list.size(); ++i) {
        const Country &c = list.at(i);
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0 ||
            c.code.compare(wanted, Qt::CaseInsensitive) == 0 || QString::number(c.dialCode) == dial)
            return i;
    }
    return -1;
}

} // namespace country_list
