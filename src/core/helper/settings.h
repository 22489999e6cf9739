#pragma once

#include <QString>

// The key-value settings of the sign-in: "type", "id", "name", "email", and
// "lastStore", the store whose owner signed in last, which a sign-out keeps.
namespace settings {
inline const QString kType = QStringLiteral("type");
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
inline const QString kEmail = QStringLiteral("email");
inline const QString kLastStore = QStringLiteral("lastStore");

QString value(const QString &key); // empty when unset
bool contains(const QString &key);
void setValue(const QString &key, const QString &value);
void clear(); // every key of the session goes; kLastStore stays
} // namespace settings
