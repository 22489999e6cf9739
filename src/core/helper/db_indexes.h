#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace db_schema {
// Indexes that keep the busy reads fast on large catalogues. Each statement is
// CREATE ... IF NOT EXISTS or fills what such a statement has just made: they
// run on every open and leave the declared tables and the schema version as
// they are.
QStringList indexStatements();

// The trigram index of product names (an FTS5 table whose rowids are those of
// `products`). Triggers keep it in step with `products` inside the writing
// transaction; a file from a build without it is filled on its first open.
inline constexpr char kProductNameTrigrams[] = "product_name_trigrams";

// The MATCH expression that finds the names holding `text` anywhere, every
// character taken literally. The index is case-blind for all of Unicode, so
// it finds a superset of LIKE's rows: the caller still applies its LIKE.
// None for a text shorter than a trigram (three characters), which the index
// cannot answer.
std::optional<QString> trigramQuery(const QString &text);

// What tidies the indexes after the rows of `table` were replaced wholesale
// (a restore): every row deleted and inserted again leaves the trigram
// index in many small pieces, each with the deleted rows' entries, and a
// search then reads them all. Run in the replacing transaction.
QStringList compactAfterReplacing(const QString &table);
} // namespace db_schema
