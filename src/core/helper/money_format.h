#pragma once

#include "helper/text_forms.h"

#include <QString>
#include <QVariant>

#include <optional>

// How money is shown: the store's currency text straight before the amount,
// United States English grouping ("$1,234.50"), and "-" before the currency
// for a negative amount ("-$5.00"). Amounts are decimal text as records keep
// them (or numbers); empty or unreadable text counts as 0. Rounding to the
// shown decimals is exact, half away from zero ("2.675" shows as "$2.68").
namespace money_format {

// Decimals shown for a currency text: the ISO 4217 minor unit of a currency
// code in any case ("JPY" 0, "KWD" and "kwd" 3), 2 for every other text
// ("$", "₦", "GHS"). The text itself is shown as the store typed it.
int decimalsFor(const QString &currency);

// An empty currency is shown as "$", the store form's default. The amount
// is read as a record's (StoredAmount): one beyond what money holds shows
// its stored text, as format(StoredAmount) does.
QString format(const QVariant &amount, const QString &currency);
QString format(Money amount, const QString &currency);
// A record's amount: one beyond what money holds shows its stored text as it
// is ("10000000000000.0"), never as 0.
QString format(const StoredAmount &amount, const QString &currency);

// A stored amount as a field shows it to be typed over: grouped by threes, at
// the currency's decimals, without the currency text ("1,500" in yen for
// "1500.0", "2.50" in dollars); readTyped reads it back as the same amount.
// Text that is no amount, or finer than the currency's decimals
// ("12.345" in dollars), is shown as it is.
QString fieldText(const QString &stored, const QString &currency);

// A shown total that may be beyond what money holds (a stored record's sums):
// "-" when it is, else as format() writes it.
QString formatHeld(const std::optional<Money> &amount, const QString &currency);

// A report line's amount: "-" only for an amount that shows as zero at the
// currency's decimals (0, 0.004 in dollars, 0.4 in yen), every other amount,
// fractions and negatives included, in the currency format.
QString formatOrDash(Money amount, const QString &currency);

// The amount of a field that shows money as format() writes it, for storing:
// the currency text, grouping commas and blanks around it taken away ("$1,250.00"
// gives "1250.00"); other text comes back trimmed, as typed. Commas that are
// not between groups of three digits stay ("$1,5" gives "1,5", no number).
QString plainAmount(const QString &shown, const QString &currency);

// A typed amount read in the form format() writes: an optional "-", the
// currency text or none, whole digits plain or grouped by threes with commas
// ("1,234"), and a dot before at most the currency's decimals (zeros after
// them change no amount: "1500.0" is a whole yen). Anything else
// is refused with a message saying why; a comma elsewhere ("1,5": one and a
// half to some, fifteen to others) is never guessed at. The check is made on
// the exact decimal: money's top (9,000,000,000,000) and bottom are taken,
// the first amount beyond either refused naming it ("Enter an amount up to
// $9,000,000,000,000.00", "Enter an amount from -$9,000,000,000,000.00").
struct TypedAmount
{
    std::optional<Money> amount; // none: refused
    QString error;               // why, when refused
};
TypedAmount readTyped(const QString &typed, const QString &currency);

// Money the cashier takes or asks for (a payment, a price): read as
// readTyped does, and refused below 0 ("Enter a valid amount").
TypedAmount readTakenAmount(const QString &typed, const QString &currency);

// A unit cost: read as readTakenAmount does, but to the millionth whatever
// the currency (a cost bought by the dozen may hold fractions of a cent).
TypedAmount readTakenCost(const QString &typed, const QString &currency);

} // namespace money_format
