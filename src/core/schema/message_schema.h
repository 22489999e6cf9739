#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One chat message or conversation entry between the store and a web-shop
// customer. Messages are not stored locally.
struct MessageSchema
{
    std::optional<QString> senderType;
    std::optional<QString> storeID;
    std::optional<QString> customerName;
    std::optional<QString> customerID;
    std::optional<QString> message;
    std::optional<QString> uniqueID;
    std::optional<QString> viewed;
    std::optional<QString> createdAt;

    static MessageSchema fromMap(const QVariantMap &map);
};
