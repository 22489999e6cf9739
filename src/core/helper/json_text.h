#pragma once

#include <QString>

#include <optional>

// JSON written straight into text, for request bodies built in code.
namespace json_text {

// Appends the text as a JSON string, exactly as QJsonDocument writes it.
void appendString(QString &out, const QString &text);

// JSON text as read from the service, with every number that Qt's reader
// would change (more digits than a double keeps: 12345678901234.567, or
// 12345678901234567e-3, which comes as "12345678901234.567") turned into a
// string of its own digits, so that an amount reads to its last digit as a
// stored one does. Whole numbers within 64 bits stay numbers (the reader
// keeps them whole), as do other numbers and all else; text that is no JSON
// number (0123) is left for the reader to refuse.
QString keepNumbersExact(const QString &json);

// A number with an exponent ("12345678901234567e-3", an optional "-", no
// blanks) without it, to its last digit ("12345678901234.567"); none when
// the point would move more than 64 places.
std::optional<QString> plainNumber(QStringView number);

} // namespace json_text
