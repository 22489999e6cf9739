#pragma once

#include <QString>

// JSON written straight into text, for request bodies built in code.
namespace json_text {

// Appends the text as a JSON string, exactly as QJsonDocument writes it.
void appendString(QString &out, const QString &text);

} // namespace json_text
