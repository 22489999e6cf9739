#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The steps that bring a file of an earlier schema version to the current one
// (db_schema::kVersion). A new file is made with the declared tables at once;
// a file of version n runs every step above n, in order, in the transaction
// that raises its version. A file that holds tables but reads version 0 lost
// its version on the way (a copy through sqlite3's .dump or .recover): it runs
// each step it still needs by what it holds (see UpgradeStep::addedTable).
namespace db_schema {

struct UpgradeStep
{
    int version; // the version the file has after this step
    // (table, column) pairs added with their declared type unless present
    // (a file whose version was set back keeps what it has).
    QList<QPair<QString, QString>> addedColumns;
    // Statements that run once the columns are there.
    QStringList statements;
    // The table this step brings (made as declared with the others). A file
    // whose version is lost still needs the step when it lacks this table or
    // one of the added columns; a step that brings neither only tidies rows
    // and may run again.
    QString addedTable = {};
};

const QList<UpgradeStep> &upgradeSteps();

} // namespace db_schema
