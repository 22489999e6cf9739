#pragma once

#include "service_double.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantro_test {

// The set-up of a core test that talks to the service: a fresh installation
// (resetData), a 5 s transfer time-out, a running service double that Vantro
// points at and, when `storeID` is given, a saved session of that store with
// a token the double accepts. The double belongs to `parent`; delete it in
// cleanup() to point Vantro away from it again.
ServiceDouble *startService(QObject *parent, const QString &storeID = {});

// The sync queue as "table/dataID/action" texts, oldest first.
QStringList queuedEntries();

} // namespace vantro_test
