#include "schema/message_schema.h"

#include "schema/record_map.h"

using namespace record_map;

MessageSchema MessageSchema::fromMap(const QVariantMap &map)
{
    MessageSchema r;
    r.senderType = readText(map, QStringLiteral("senderType"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.customerName = readText(map, QStringLiteral("customerName"));
    r.customerID = readText(map, QStringLiteral("customerID"));
    r.message = readText(map, QStringLiteral("message"));
    r.uniqueID = readText(map, QStringLiteral("uniqueID"));
    r.viewed = readText(map, QStringLiteral("viewed"));
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    return r;
}
