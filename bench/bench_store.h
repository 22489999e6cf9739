#pragma once

#include "bench_harness.h"

#include <QString>
#include <QStringList>

namespace bench {

// A home folder per store size under the build folder, so the generated
// database is made once and reused by later runs.
void prepareEnvironment(const Size &size);
// Fills the database with the store (once per size).
void prepareStore(const Size &size);

inline const QString kStoreID = QStringLiteral("bench-store");
QString categoryID(int index);
QString productID(int index);
// The identifiers of the products whose writes wait in the queue.
QStringList queuedProductIDs();

} // namespace bench
