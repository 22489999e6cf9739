#pragma once

#include "models/record_access.h"
#include "schema/employee_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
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
    static QCoro::Task<QVariantMap> updateDB(EmployeeSchema employee);
    // Says whether the service took the delete and how many local rows went.
    static QCoro::Task<record_access::DeleteOutcome> deleteDB(QString storeID, QString employeeID);
    // The store's employees: the service's list, else the local rows. No
    // row carries a password the service may have sent.
    static QCoro::Task<Rows> selectDB(QString storeID);
    // The row for an employee sign-in: the service's (with the token under
    // "jwt") when it accepts, the local rows of that e-mail only while the
    // service cannot be reached, none when it refused.
    static QCoro::Task<Rows> selectForLoginDB(QString email, QString password);
    static QCoro::Task<> updateLastLogin(EmployeeSchema employee);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const EmployeeSchema &record);
    static QCoro::Task<QVariantList> restoreDB(QList<EmployeeSchema> employees);

    // Replay of a queued write; true when nothing is left to send.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<Rows> syncSelectEmployee(QString employeeID);
    static QCoro::Task<bool> syncInsert(EmployeeSchema employee);
    static QCoro::Task<bool> syncUpdate(EmployeeSchema employee);
    static QCoro::Task<bool> syncDelete(EmployeeSchema employee);
};
