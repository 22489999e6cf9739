#pragma once

#include "helper/errors.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

// A restore's file holds records of another store than the signed-in one.
class OtherStoreError : public FormatError
{
public:
    OtherStoreError()
        : FormatError(QStringLiteral("This backup file holds another store's records"))
    {
    }
};

// A restore's record holds an amount that is no number ("1,500.00", "abc"):
// the message names the set, the record and the field.
class NotAnAmountError : public FormatError
{
public:
    using FormatError::FormatError;
};

// How far a restore is: records read and bytes of the file read so far.
struct RestoreProgress
{
    qint64 records = 0;
    qint64 bytesRead = 0;
    qint64 fileSize = 0;
};
// How often a restore reports its progress, in milliseconds.
inline constexpr int kProgressInterval = 100;

// Replaces the store's rows of the set's local tables with the records of the
// file at `path`; other stores' rows stay. The file is read and written on a
// thread of its own, a slice at a time, in one transaction: the interface
// stays live, `progress` is called on it every kProgressInterval ms and at the
// end. False when the file holds no records (nothing is changed). What is not
// a regular file fails with FileError before a byte is read. A file that is
// not the set's (invalid UTF-8, a missing key, a number that does not read,
// no divider) fails with FormatError, one holding another store's records
// with OtherStoreError, a
// failing row with DbError; every table is then left as it was.
QCoro::Task<bool> restoreSet(Providers &providers, DataSet set, QString storeID, QString path,
                             std::function<void(RestoreProgress)> progress = {});

} // namespace backup
