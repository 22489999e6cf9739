#pragma once

#include <QString>

// Identifiers of the records made on this device: version-1 (time-based) UUIDs
// in their lowercase canonical text form, "xxxxxxxx-xxxx-1xxx-yxxx-xxxxxxxxxxxx".
class UUID
{
public:
    UUID() = delete;

    static QString getID();
};
