#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// a product category with its picture; one row of `categories`.
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct CategorySchema
{
    std::optional<QString> categoryID;
    std::optional<QString> employeeID;
    std::optional<QString> category;
    std::optional<QString> storeID;
    std::optional<QString> image;
    std::optional<bool> url;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static CategorySchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
