#pragma once

#include "helper/db_schema.h"
#include "models/record_access.h"
#include "schema/employee_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Employee accounts: the local `employees` table and the employee endpoints
// of the web service. Writes the service did not take wait in the sync
// queue; reads fall back to the local table.
class EmployeeModel
{
public:
    EmployeeModel() = delete;

    using Rows = std::optional<QList<QVariantMap>>;

    // {"status": bool, "response": text}; the record gets a new identifier
    // in the row only.
    static QCoro::Task<QVariantMap> insertDB(EmployeeSchema employee);
    // Writes the record as it stands, its nine permission flags included
    // (the permission screen's save).
    static QCoro::Task<QVariantMap> updateDB(EmployeeSchema employee);
    // A save of the profile (name, contacts, gender, password, picture): the
    // flags it writes are read at that moment, never taken from the record,
    // so that it cannot grant back a right revoked since the record was
    // loaded. A queued one waits as kProfileQueue and its replay sends the
    // service's flags of that moment.
    static QCoro::Task<QVariantMap> updateProfileDB(EmployeeSchema employee);
    static inline const QString kProfileQueue = QLatin1String(db_schema::kEmployeeProfileQueue);
    // Says whether the service took the delete and how many local rows went.
    static QCoro::Task<record_access::DeleteOutcome> deleteDB(QString storeID, QString employeeID);
    // The store's employees: the service's list, else the local rows. No
    // row carries a password the service may have sent. The service's flags
    // also become those of the local rows whose own change does not wait in
    // the queue (a sign-in's row likewise).
    static QCoro::Task<Rows> selectDB(QString storeID);
    // The same list, saying whether the service gave it: only the service's
    // list tells that an employee is gone (local rows may be stale).
    struct Listing
    {
        Rows rows;
        bool fromService = false;
        // Employees whose own change waits in the sync queue (service lists only).
        QSet<QString> waiting;
    };
    static QCoro::Task<Listing> selectListingDB(QString storeID);
    // Where selectDB's rows come from, for reading local ones one at a time.
    static QCoro::Task<record_access::TableSource> selectSource(QString storeID);
    // The row for an employee sign-in: the service's (with the token under
    // "jwt") when it accepts, the local rows of that e-mail only while the
    // service cannot be reached, none when it refused.
    static QCoro::Task<Rows> selectForLoginDB(QString email, QString password);
    static QCoro::Task<> updateLastLogin(EmployeeSchema employee);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const EmployeeSchema &record);

    // Replay of a queued write; true when nothing is left to send.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    // Replay of a queued profile save (kProfileQueue).
    static QCoro::Task<bool> syncProfile(QString action, QString dataID);
    static QCoro::Task<Rows> syncSelectEmployee(QString employeeID);
    static QCoro::Task<record_access::Sent> syncInsert(EmployeeSchema employee);
    static QCoro::Task<record_access::Sent> syncUpdate(EmployeeSchema employee);
    static QCoro::Task<bool> syncDelete(EmployeeSchema employee);

private:
    // The update of updateDB, its queue entry (when the service did not take
    // it) under `queue`.
    static QCoro::Task<QVariantMap> writeUpdate(EmployeeSchema employee, QString queue);
};
