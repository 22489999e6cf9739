/*
 * An atomic counter: bump() increments it and current() reads it, from any thread.
 */
#include "helper/sales_revision.h"

#include <atomic>

namespace sales_revision {

namespace {
std::atomic<quint64> g_revision{0};
}

quint64 current()
{
    return g_revision.load();
}

void bump()
{
    ++g_revision;
}

} // namespace sales_revision
