#pragma once

#include <QString>

// JSON written straight into text, for request bodies built in code.
namespace json_text {

// Appends the text as a JSON string, exactly as QJsonDocument writes it.
void appendString(QString &out, const QString &text);

// JSON text as read from the service, with every number that a double would
// change (more digits than it keeps: 12345678901234.567) turned into a
// string of its own digits, so that an amount reads to its last digit as a
// stored one does; other numbers, and all else, stay as they are.
QString keepNumbersExact(const QString &json);

} // namespace json_text
