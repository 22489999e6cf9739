#include "helper/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace json_text {

void appendString(QString &out, const QString &text)
{
    // Printable ASCII without quotes or backslashes goes as it is (most texts
    // a request carries); anything else takes QJsonDocument's own escaping.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
               c != QLatin1Char('\\');
    });
    if (plain) {
        out += QLatin1Char('"');
        out += text;
        out += QLatin1Char('"');
        return;
    }
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out += QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace json_text
