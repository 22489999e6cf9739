#include "helper/json_text.h"

#include "helper/text_forms.h"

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

namespace {

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' ||
           c == u'E';
}

// Whether a double reads the number back as it is written. Fifteen
// significant digits always do; longer ones are compared in full.
bool doubleKeeps(QStringView number)
{
    int digits = 0;
    bool leading = true;
    for (const QChar c : number) {
        if (c == u'e' || c == u'E')
            break;
        if (c < u'0' || c > u'9')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    if (digits <= 15)
        return true;
    const QString text = number.toString();
    const std::optional<QString> form = textform::numberForm(text);
    return !form || *form == textform::ofDouble(text.toDouble());
}

} // namespace

QString keepNumbersExact(const QString &json)
{
    QString out;
    qsizetype copied = 0; // json up to here is in `out` already
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            continue;
        }
        if (!(c == u'-' || (c >= u'0' && c <= u'9')))
            continue;
        qsizetype end = i + 1;
        while (end < json.size() && isNumberChar(json.at(end)))
            ++end;
        const QStringView number = QStringView(json).sliced(i, end - i);
        if (!doubleKeeps(number)) {
            out += QStringView(json).sliced(copied, i - copied);
            out += QLatin1Char('"');
            out += number;
            out += QLatin1Char('"');
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0)
        return json;
    out += QStringView(json).sliced(copied);
    return out;
}

} // namespace json_text
