#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// a customer with the total spent and the debt; one row of `customers`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct CustomerSchema
{
    std::optional<QString> customerID;
    std::optional<QString> storeID;
    std::optional<QString> employeeID;
    std::optional<QString> name;
    std::optional<QString> mobile;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> gender;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> totalSpent;
    std::optional<qint64> isRegistered;
    std::optional<QString> debt;

    static CustomerSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
