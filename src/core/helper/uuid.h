#pragma once

#include <QString>

// Record identifiers: version-1 UUIDs in their canonical text form.
class UUID
{
public:
    static QString getID();
};
