#pragma once

#include <QString>

// Identifiers of the records this device creates: version-1 UUIDs in their
// canonical lower-case text form.
class UUID
{
public:
    UUID() = delete;
    static QString getID();
};
