#include "helper/sync_registry.h"

#include <QHash>

// Defined in models/model_replays.cpp: registers every data-access class.
void registerModelReplays();

namespace sync_registry {
namespace {
QHash<QString, Replay> &replays()
{
    static QHash<QString, Replay> table;
    return table;
}

void ensureRegistered()
{
    static bool done = false;
    if (!done) {
        done = true;
        registerModelReplays();
    }
}
} // namespace

void add(const QStringList &tableNames, Replay replay)
{
    // The data-access classes register first, so a later add replaces theirs.
    ensureRegistered();
    for (const QString &name : tableNames)
        replays().insert(name, replay);
}

Replay find(const QString &tableName)
{
    ensureRegistered();
    return replays().value(tableName);
}
} // namespace sync_registry
