#pragma once

#include <QtGlobal>

// A counter of stored changes to sales figures: a sale, a later payment, an
// invoice or purchase deletion, a restore. Figures computed before the latest
// change are stale; the statistics caches compare it with the value they were
// made at.
namespace sales_revision {

quint64 current();
// Called after such a change has been stored.
void bump();

} // namespace sales_revision
