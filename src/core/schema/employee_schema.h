#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// an employee account with its nine permission flags; one row of `employees`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct EmployeeSchema
{
    std::optional<QString> employeeID;
    std::optional<QString> storeID;
    std::optional<QString> employeeName;
    std::optional<QString> mobile;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> gender;
    std::optional<QString> password;
    std::optional<QString> lastLogin;
    std::optional<QString> profileImage;
    std::optional<QString> profileImageFile; // path of the picked file
    std::optional<qint64> supplierPerm;
    std::optional<qint64> invoicePerm;
    std::optional<qint64> purchasePerm;
    std::optional<qint64> productPerm;
    std::optional<qint64> customerPerm;
    std::optional<qint64> categoryPerm;
    std::optional<qint64> employeePerm;
    std::optional<qint64> backupPerm;
    std::optional<qint64> storePerm;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<bool> url;
    std::optional<QString> jwt;

    static EmployeeSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};

// One of the nine permission flags: its column and its field.
struct EmployeeFlag
{
    const char *column;
    std::optional<qint64> EmployeeSchema::*field;
};
// The nine flags in column order.
const QList<EmployeeFlag> &employeeFlags();
