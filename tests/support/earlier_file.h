#pragma once

#include <QString>
#include <QStringList>

// Files written by an earlier version of Vantro, for the upgrade tests.
namespace vantro_test {

// Writes a file of an earlier schema version (4: queue entries have no
// store; 5: nor what they wait for; 6: a store may have many rows), with
// the given statements run on it;
// the next database operation opens it. Forgets everything before, as
// resetData does (the session too).
void writeEarlierFile(int version, const QStringList &statements);

// The same file at `path`, left alone by the database of the process (for
// the benchmarks); the error of the statement that failed, or nothing.
QString writeEarlierFileAt(const QString &path, int version, const QStringList &statements);

// The statements of a long offline queue: `purchases` purchases ("PU<n>")
// stored with two lines each, for products "P<2n-1>" and "P<2n>", each queued
// before those two products' changes, and `saleDeletions` (at most
// `purchases`) sale deletions ("I<n>") spread among them. Without stores in
// the queue (version 4).
QStringList longQueue(int purchases, int saleDeletions);

// The statement that queues a change in such a file, with the store it was
// made in when one is given (version 5).
QString queueRow(const QString &table, const QString &dataID, const QString &action,
                 const QString &storeID = {});

} // namespace vantro_test
