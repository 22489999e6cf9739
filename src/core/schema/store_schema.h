#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// the store profile and the owner's account; one row of `stores`. Fields in declared order:
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct StoreSchema
{
    std::optional<QString> storeID;
    std::optional<QString> storeName;
    std::optional<QString> storeSlug;
    std::optional<QString> address;
    std::optional<QString> country;
    std::optional<QString> state;
    std::optional<QString> city;
    std::optional<QString> zipCode;
    std::optional<QString> mobile;
    std::optional<QString> owner;
    std::optional<QString> employeeID;
    std::optional<QString> email;
    std::optional<QString> logo;
    std::optional<QString> logoFile; // path of the picked file
    std::optional<QString> currency;
    std::optional<QString> gender;
    std::optional<QString> invoiceFooter;
    std::optional<QString> about;
    std::optional<QString> deliveryPolicy;
    std::optional<QString> paypalClientID;
    std::optional<QString> paystackKey;
    std::optional<qint64> usePaypal;
    std::optional<qint64> usePaystack;
    std::optional<qint64> updateCount;
    std::optional<QString> version;
    std::optional<QString> password;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> jwt;
    std::optional<bool> url;

    static StoreSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
