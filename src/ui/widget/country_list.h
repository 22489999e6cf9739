#pragma once

#include <QList>
#include <QString>

// The countries of the country picker: each by its own name in its own
// language ("Österreich", "Brasil"), with its region code and dialling code.
namespace country_list {

struct Country
{
    QString code; // ISO 3166 region code, "AT"
    QString name; // the native name
    int dialCode = 0;
};

// Every country, ordered by name.
const QList<Country> &countries();
// The first country whose name or code equals the text (letter case
// aside), or whose dialling code does; -1 when none.
int indexOf(const QString &text);

} // namespace country_list
