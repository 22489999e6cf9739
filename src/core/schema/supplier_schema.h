#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// a supplier; one row of `suppliers`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct SupplierSchema
{
    std::optional<QString> supplierID;
    std::optional<QString> storeID;
    std::optional<QString> employeeID;
    std::optional<QString> supplier;
    std::optional<QString> mobile;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static SupplierSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
