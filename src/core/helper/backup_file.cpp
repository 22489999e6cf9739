#include "helper/backup_file.h"

#include "helper/errors.h"
#include "helper/func_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

namespace backup_file {
namespace {

const QString kRowEnd = QStringLiteral("\r\n");

bool edgeSpace(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// The patterns of a key list: "key:" and ", nextKey:" for each key. Kept for
// the last list asked for, since a file is read with one or two lists.
struct KeyPatterns
{
    QStringList keys;
    QStringList keyColon;
    QStringList cut;
};

const KeyPatterns &patternsOf(const QStringList &keys)
{
    static thread_local KeyPatterns cached;
    if (cached.keys == keys) // shared lists compare at once
        return cached;
    cached = KeyPatterns{keys, {}, {}};
    for (qsizetype k = 0; k < keys.size(); ++k) {
        cached.keyColon.append(keys.at(k) + QLatin1Char(':'));
        cached.cut.append(k + 1 < keys.size()
                              ? QStringLiteral(", ") + keys.at(k + 1) + QLatin1Char(':')
                              : QString());
    }
    return cached;
}

// A value the plain form may lose: one holding a key of its list with its
// colon (the key rule would be misled), blanks at its ends (trimmed), or a
// "}" in the last value (removed).
bool mayMislead(const QString &text, const KeyPatterns &patterns, bool last)
{
    if (edgeSpace(text) || (last && text.contains(QLatin1Char('}'))))
        return true;
    if (!text.contains(QLatin1Char(':')))
        return false;
    for (const QString &keyColon : patterns.keyColon) {
        if (text.contains(keyColon))
            return true;
    }
    return false;
}

bool mustEncode(QChar c)
{
    switch (c.unicode()) {
    case u'%':
    case u',':
    case u':':
    case u'{':
    case u'}':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

void appendEncoded(QString &out, QStringView chars)
{
    for (const char b : chars.toUtf8())
        out += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
}

// Percent-encodes what the key rule would cut, move or trim away.
QString encodeValue(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    qsizetype last = text.size();
    while (last > first && text.at(last - 1).isSpace())
        --last;
    QString out;
    out.reserve(text.size());
    appendEncoded(out, QStringView(text).left(first));
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = text.at(i);
        if (mustEncode(c))
            appendEncoded(out, QStringView(&text.constData()[i], 1));
        else
            out += c;
    }
    appendEncoded(out, QStringView(text).mid(last));
    return out;
}

QString decodeValue(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// True when the plain record text gives back every value exactly.
bool readsBack(const QStringList &keys, const QStringList &texts)
{
    const KeyPatterns &patterns = patternsOf(keys);
    bool doubtful = false;
    for (qsizetype i = 0; i < texts.size() && !doubtful; ++i)
        doubtful = mayMislead(texts.at(i), patterns, i + 1 == texts.size());
    if (!doubtful)
        return true;
    try {
        return valuesOf(recordText(keys, texts), keys, false) == texts;
    } catch (const FormatError &) {
        return false;
    }
}

void appendRow(QString &out, const QString &field)
{
    if (!out.isEmpty())
        out += kRowEnd;
    out += csvField(field);
}

} // namespace

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (qIsFinite(d) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return value.toString();
    }
}

QString recordText(const QStringList &keys, const QStringList &values)
{
    QString text;
    text += QLatin1Char('{');
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i)
            text += QStringLiteral(", ");
        text += keys.at(i);
        text += QStringLiteral(": ");
        text += values.value(i);
    }
    text += QLatin1Char('}');
    return text;
}

QString csvField(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray fileBytes(const QList<Table> &tables)
{
    QList<QList<QStringList>> texts;
    bool plain = true;
    for (const Table &table : tables) {
        QList<QStringList> rows;
        rows.reserve(table.records.size());
        for (const QVariantList &record : table.records) {
            QStringList values;
            values.reserve(record.size());
            for (const QVariant &value : record)
                values.append(valueText(value));
            plain = plain && readsBack(table.keys, values);
            rows.append(values);
        }
        texts.append(rows);
    }

    QString out;
    if (!plain)
        appendRow(out, kEncodedMarker);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        if (t)
            appendRow(out, kDivider);
        for (QStringList values : std::as_const(texts[t])) {
            if (!plain) {
                for (QString &value : values)
                    value = encodeValue(value);
            }
            appendRow(out, recordText(tables[t].keys, values));
        }
    }
    return out.toUtf8();
}

QStringList csvFields(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("The backup file is not valid UTF-8"));

    QStringList fields;
    QString field;
    bool rowHasContent = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto endField = [&] {
        fields.append(field);
        field.clear();
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field runs to the next double quote that is not doubled.
            ++i;
            while (i < n) {
                const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
                if (quote < 0) { // lenient: the rest of the text
                    field += QStringView(text).mid(i);
                    i = n;
                    break;
                }
                field += QStringView(text).mid(i, quote - i);
                if (quote + 1 < n && text.at(quote + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            rowHasContent = true;
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
            rowHasContent = true;
            ++i;
            continue;
        }
        const bool crlf =
            c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n');
        if (crlf || c == QLatin1Char('\n')) {
            if (rowHasContent || !field.isEmpty())
                endField();
            rowHasContent = false;
            i += crlf ? 2 : 1;
            continue;
        }
        field += c; // a stray double quote is text too
        ++i;
    }
    if (rowHasContent || !field.isEmpty())
        endField();
    return fields;
}

Contents contentsOf(const QByteArray &bytes)
{
    Contents contents;
    contents.records = csvFields(bytes);
    if (!contents.records.isEmpty() && contents.records.first() == kEncodedMarker) {
        contents.encoded = true;
        contents.records.removeFirst();
    }
    return contents;
}

QStringList valuesOf(const QString &record, const QStringList &keys, bool encoded)
{
    const QStringView view(record);
    const KeyPatterns &patterns = patternsOf(keys);
    QStringList values;
    values.reserve(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString &keyColon = patterns.keyColon.at(k);
        const qsizetype at = view.indexOf(keyColon);
        if (at < 0)
            throw FormatError(QStringLiteral("A backup record lacks the key %1").arg(keys.at(k)));
        const qsizetype start = at + keyColon.size();
        const qsizetype again = view.indexOf(keyColon, start);
        QStringView value = view.mid(start, (again < 0 ? view.size() : again) - start);
        const bool last = k + 1 == keys.size();
        if (!last) {
            const qsizetype cutAt = value.indexOf(patterns.cut.at(k));
            if (cutAt >= 0)
                value = value.left(cutAt);
        }
        QString text = value.trimmed().toString();
        if (last)
            text.remove(QLatin1Char('}'));
        values.append(encoded ? decodeValue(text) : text);
    }
    return values;
}

TwoTables splitAtDivider(const QStringList &records)
{
    const qsizetype at = records.indexOf(kDivider);
    if (at <= 0 || at + 1 >= records.size())
        throw FormatError(QStringLiteral("The backup file lacks its divider, headers or lines"));
    TwoTables tables;
    tables.headers = records.mid(0, at);
    tables.lines = records.mid(at + 1);
    if (tables.lines.contains(kDivider))
        throw FormatError(QStringLiteral("The backup file holds two dividers"));
    return tables;
}

QString fileName(const QDate &date, const QString &storeName, const QString &suffix)
{
    if (storeName.isEmpty())
        throw FormatError(QStringLiteral("The store has no name"));
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name = storeName;
    for (QChar &c : name) {
        if (c == QLatin1Char(' ') || refused.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') + name + suffix;
}

QCoro::Task<QString> writeFile(QString name, QByteArray bytes)
{
    const QString folder = co_await func_helper::createFolder();
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        QDir(info.absolutePath()) != QDir(folder) ||
        QFileInfo(folder).fileName() != QLatin1String("vantro_backup"))
        throw FileError(QStringLiteral("The backup file would leave the backup folder"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("The backup file could not be written: %1").arg(file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(
            QStringLiteral("The backup file could not be written: %1").arg(file.errorString()));
    co_return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("The backup file could not be read: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("The backup file could not be read: %1").arg(file.errorString()));
    return bytes;
}

} // namespace backup_file
