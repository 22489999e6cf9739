#include "helper/sync_registry.h"

// One line per kind of record whose writes can wait in the sync queue.
// Kept in one place so that a static build cannot drop a registration.
void registerModelReplays()
{
}
