#pragma once

#include <QStringList>

namespace db_schema {
// Indexes that keep the busy reads fast on large catalogues. Each statement is
// CREATE INDEX IF NOT EXISTS: it runs on every open and leaves the declared
// tables as they are.
QStringList indexStatements();
} // namespace db_schema
