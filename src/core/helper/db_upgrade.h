#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The steps that bring a file of an earlier schema version to the current one
// (db_schema::kVersion). A new file is made with the declared tables at once;
// a file of version n runs every step above n, in order, in the transaction
// that raises its version.
namespace db_schema {

struct UpgradeStep
{
    int version; // the version the file has after this step
    // (table, column) pairs added with their declared type unless present
    // (a file whose version was set back keeps what it has).
    QList<QPair<QString, QString>> addedColumns;
    // Statements that run once the columns are there.
    QStringList statements;
};

const QList<UpgradeStep> &upgradeSteps();

} // namespace db_schema
