#include "helper/email_pattern.h"

#include <QRegularExpression>

namespace email_pattern {

bool matches(const QString &text)
{
    // Local part: dot-separated runs without specials or blanks, or any
    // quoted text on one line. Domain: [a.b.c.d], or labels and a final
    // label of two or more Latin letters.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*)"
                           R"(|"[^\r\n]+"))"
                           R"(@)"
                           R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])"
                           R"(|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

} // namespace email_pattern
