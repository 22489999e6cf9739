#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// a unit of measure; one row of `units`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct UnitSchema
{
    std::optional<QString> unitID;
    std::optional<QString> storeID;
    std::optional<QString> employeeID;
    std::optional<QString> unit;
    std::optional<QString> description;
    std::optional<QString> status;
    std::optional<QString> createdAt;

    static UnitSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
