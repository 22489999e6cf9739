#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Providers;

// The nine data sets of the backup screen: what each one exports to its
// backup file and how its file is restored into the local tables.
namespace backup {

enum class DataSet {
    Categories,
    Customers,
    Employees,
    Invoices,
    Products,
    Purchases,
    Store,
    Suppliers,
    Units
};

// A data set's names and the messages of its tile.
struct SetInfo
{
    QString title;
    QString action; // the key of its backup history
    QString suffix; // ends the file name
    QString backupProgress;
    QString restoreProgress;
    QString backupDone;
    QString nothingToBackUp;
    QString restoreDone;
    // Files that carry password forms, payment keys and permission flags:
    // only the store's owner exports or restores them.
    bool ownerOnly = false;
};

const SetInfo &info(DataSet set);
// The sets in the order of the backup screen.
QList<DataSet> allSets();
// The keys of the set's records in file order: one list, or two (headers and
// lines) for the sets of two tables.
QList<QStringList> keysOf(DataSet set);

// Writes the set's backup file of the store into the backup folder, dated
// `date`. Completes with the file's path, or none when there is nothing to
// export (no file is written then). A failed read, image download or write
// fails with its error; an earlier file of the same name then stays whole.
QCoro::Task<std::optional<QString>> exportSet(Providers &providers, DataSet set, QString storeID,
                                              QString storeName, QDate date);

// Replaces the set's local tables with the records of the file at `path`.
// False when the file holds no rows (nothing is changed). A file that is not
// the set's (invalid UTF-8, a missing key, a number that does not read, no
// divider) fails with FormatError before any table changes; a failing row
// fails with DbError and leaves every table as it was.
QCoro::Task<bool> restoreSet(Providers &providers, DataSet set, QString path);

} // namespace backup
