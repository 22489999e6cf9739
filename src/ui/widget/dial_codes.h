#pragma once

#include <QString>
#include <QStringList>

// Country calling codes ("AT" → 43) for the country picker.
namespace dial_codes {

// The calling code of an ISO 3166 region code; 0 for a region without
// telephone numbers of its own, or for anything that is not a region code.
int forRegion(const QString &region);
// Every region the table knows, in code order.
QStringList regions();

} // namespace dial_codes
