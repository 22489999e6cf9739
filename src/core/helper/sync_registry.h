#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// Which data-access class replays the queued writes of which table. Each
// class registers its table names once (see the registrations in models/);
// rows of a table that nobody registered wait in the queue.
namespace sync_registry {
// Completes with true when the queued change needs nothing more.
using Replay = std::function<QCoro::Task<bool>(QString action, QString dataID)>;

void add(const QStringList &tableNames, Replay replay);
// The replay of that table, or an empty function.
Replay find(const QString &tableName);
} // namespace sync_registry
