#include "helper/backup_file.h"

#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    QList<QByteArray> latin;      // the keys as bytes
    QList<QByteArray> latinColon; // and with their colon
};

const KeyPatterns &patternsOf(const QStringList &keys)
{
    static thread_local KeyPatterns cached;
    if (cached.keys == keys) // shared lists compare at once
        return cached;
    cached = KeyPatterns{keys, {}, {}, {}, {}};
    for (qsizetype k = 0; k < keys.size(); ++k) {
        cached.latin.append(keys.at(k).toLatin1());
        cached.latinColon.append(cached.latin.last() + ':');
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

// ---- the key rule ----------------------------------------------------------
//
// A key's value runs from the first "key:" of the record to the next "key:"
// of the same key, cut at the first ", nextKey:" in between. Every "key:"
// ends at a colon, so one pass over the record's colons finds them all
// instead of one search of the whole record per key (a record with a
// picture is tens of kilobytes long).

qsizetype nextColon(QStringView text, qsizetype from)
{
    return text.indexOf(QLatin1Char(':'), from);
}

qsizetype nextColon(QByteArrayView text, qsizetype from)
{
    if (from >= text.size())
        return -1;
    const void *hit = std::memchr(text.data() + from, ':', size_t(text.size() - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

bool keyAt(QStringView text, qsizetype at, const KeyPatterns &patterns, qsizetype k)
{
    return text.mid(at, patterns.keys.at(k).size()) == patterns.keys.at(k);
}

bool keyAt(QByteArrayView text, qsizetype at, const KeyPatterns &patterns, qsizetype k)
{
    const QByteArray &key = patterns.latin.at(k);
    return std::memcmp(text.data() + at, key.constData(), size_t(key.size())) == 0;
}

bool separatorBefore(QStringView text, qsizetype at)
{
    return text.at(at - 2) == QLatin1Char(',') && text.at(at - 1) == QLatin1Char(' ');
}

bool separatorBefore(QByteArrayView text, qsizetype at)
{
    return text.at(at - 2) == ',' && text.at(at - 1) == ' ';
}

struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;
};
using Spans = QVarLengthArray<Span, 32>;

// A key of `mayLack` that does not occur gets the span {-1, -1}; the value
// before it then ends at the next key that occurs.
template<typename View>
Spans keySpans(View record, const KeyPatterns &patterns, const QStringList &mayLack = {})
{
    const qsizetype keyCount = patterns.keys.size();
    // Where each "key:" starts, in order.
    QVarLengthArray<QVarLengthArray<qsizetype, 4>, 32> found(keyCount);
    for (qsizetype colon = nextColon(record, 0); colon >= 0; colon = nextColon(record, colon + 1)) {
        for (qsizetype k = 0; k < keyCount; ++k) {
            const qsizetype at = colon - patterns.keys.at(k).size();
            if (at >= 0 && keyAt(record, at, patterns, k))
                found[k].append(at);
        }
    }
    Spans spans;
    for (qsizetype k = 0; k < keyCount; ++k) {
        if (found[k].isEmpty()) {
            if (!mayLack.contains(patterns.keys.at(k)))
                throw FormatError(
                    QStringLiteral("A backup record lacks the key %1").arg(patterns.keys.at(k)));
            spans.append({-1, -1});
            continue;
        }
        const qsizetype start = found[k].first() + patterns.keyColon.at(k).size();
        qsizetype end = record.size();
        for (const qsizetype again : std::as_const(found[k])) {
            if (again >= start) {
                end = again;
                break;
            }
        }
        qsizetype following = k + 1;
        while (following < keyCount && found[following].isEmpty())
            ++following;
        if (following < keyCount) {
            const qsizetype nextKeyColon = patterns.keyColon.at(following).size();
            for (const qsizetype next : std::as_const(found[following])) {
                if (next - 2 >= start && next + nextKeyColon <= end &&
                    separatorBefore(record, next)) {
                    end = next - 2;
                    break;
                }
            }
        }
        spans.append({start, end});
    }
    return spans;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(char c)
{
    return uchar(c) < 0x80;
}

// QString::trimmed on UTF-8; nullopt when an edge is not ASCII (the caller
// then trims the text as a QString, for the spaces beyond ASCII).
std::optional<QByteArrayView> trimmedAscii(QByteArrayView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isAsciiSpace(text.at(first)))
        ++first;
    while (last > first && isAsciiSpace(text.at(last - 1)))
        --last;
    if (first < last && (!isAscii(text.at(first)) || !isAscii(text.at(last - 1))))
        return std::nullopt;
    return text.sliced(first, last - first);
}

// A piece of `whole` as a QByteArray that shares its bytes.
QByteArray pieceOf(const QByteArray &whole, QByteArrayView piece)
{
    if (piece.isEmpty())
        return QByteArray("");
    if (piece.size() == whole.size())
        return whole;
    return QByteArray::fromRawData(piece.data(), piece.size());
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

bool validUtf8(QByteArrayView bytes);

// The percent codes of an encoded value as UTF-8; codes that do not make
// valid UTF-8 fail with FormatError rather than becoming U+FFFD.
QByteArray decodeUtf8(const QByteArray &text)
{
    if (!text.contains('%'))
        return text;
    QByteArray decoded = QByteArray::fromPercentEncoding(text);
    if (!validUtf8(decoded))
        throw FormatError(QStringLiteral("A value of the backup file does not decode to UTF-8"));
    return decoded;
}

QString decodeValue(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    return QString::fromUtf8(decodeUtf8(text.toUtf8()));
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

// Strict UTF-8, as QStringDecoder reads it: runs of ASCII are skipped eight
// bytes at a time and only the runs between them are decoded.
bool validUtf8(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QVarLengthArray<QChar, 256> buffer;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (isAscii(p[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !isAscii(p[end]))
            ++end;
        buffer.resize(decoder.requiredSpace(end - i));
        decoder.resetState();
        decoder.appendToBuffer(buffer.data(), QByteArrayView(p + i, end - i));
        if (decoder.hasError())
            return false;
        i = end;
    }
    return true;
}

bool edgeSpaceUtf8(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    if (!isAscii(text.front()) || !isAscii(text.back()))
        return edgeSpace(QString::fromUtf8(text));
    return isAsciiSpace(text.front()) || isAsciiSpace(text.back());
}

// readsBack on UTF-8: the quick test of each value, then for a doubtful
// record the key rule itself.
bool readsBackUtf8(const QStringList &keys, const QList<QByteArray> &values)
{
    const KeyPatterns &patterns = patternsOf(keys);
    bool doubtful = false;
    for (qsizetype i = 0; i < values.size() && !doubtful; ++i) {
        const QByteArray &text = values.at(i);
        const bool last = i + 1 == values.size();
        doubtful = edgeSpaceUtf8(text) || (last && text.contains('}'));
        if (!doubtful && text.contains(':')) {
            for (const QByteArray &keyColon : patterns.latinColon)
                doubtful = doubtful || text.contains(keyColon);
        }
    }
    if (!doubtful)
        return true;
    QStringList texts;
    for (const QByteArray &value : values)
        texts.append(QString::fromUtf8(value));
    return readsBack(keys, texts);
}

// encodeValue on UTF-8.
void appendEncodedUtf8(QByteArray &out, const QByteArray &text)
{
    if (edgeSpaceUtf8(text)) {
        out += encodeValue(QString::fromUtf8(text)).toUtf8();
        return;
    }
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        if (isAscii(c) && mustEncode(QLatin1Char(c))) {
            out += '%';
            out += hex[uchar(c) >> 4];
            out += hex[uchar(c) & 0xF];
        } else {
            out += c;
        }
    }
}

// csvField on UTF-8, appended to `out`.
void appendCsvField(QByteArray &out, const QByteArray &text)
{
    bool quote = false;
    for (const char special : {',', '"', '\r', '\n'})
        quote = quote || text.contains(special);
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    qsizetype from = 0;
    for (qsizetype at = text.indexOf('"'); at >= 0; at = text.indexOf('"', from)) {
        out.append(text.constData() + from, at + 1 - from);
        out += '"';
        from = at + 1;
    }
    out.append(text.constData() + from, text.size() - from);
    out += '"';
}

// A field being read: one piece of the file as long as it is (no copy), its
// own bytes once pieces from several places join.
class FieldBytes
{
public:
    bool isEmpty() const { return m_owned ? m_own.isEmpty() : m_size == 0; }
    void append(const char *from, qsizetype size)
    {
        if (size == 0)
            return;
        if (!m_owned && (m_size == 0 || m_begin + m_size == from)) {
            if (m_size == 0)
                m_begin = from;
            m_size += size;
            return;
        }
        if (!m_owned) {
            m_own = QByteArray(m_begin, m_size);
            m_owned = true;
        }
        m_own.append(from, size);
    }
    QByteArray take(const QByteArray &whole)
    {
        QByteArray field =
            m_owned ? std::move(m_own) : pieceOf(whole, QByteArrayView(m_begin, m_size));
        m_own = QByteArray();
        m_owned = false;
        m_size = 0;
        m_begin = nullptr;
        return field;
    }

private:
    const char *m_begin = nullptr;
    qsizetype m_size = 0;
    QByteArray m_own;
    bool m_owned = false;
};

template<typename List, typename Item>
std::pair<List, List> splitTwo(const List &records, const Item &divider)
{
    const qsizetype at = records.indexOf(divider);
    if (at <= 0 || at + 1 >= records.size())
        throw FormatError(QStringLiteral("The backup file lacks its divider, headers or lines"));
    List headers = records.mid(0, at);
    List lines = records.mid(at + 1);
    if (lines.contains(divider))
        throw FormatError(QStringLiteral("The backup file holds two dividers"));
    return {headers, lines};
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
    QList<QList<QList<QByteArray>>> texts;
    for (const Table &table : tables) {
        QList<QList<QByteArray>> rows;
        rows.reserve(table.records.size());
        for (const QVariantList &record : table.records) {
            QList<QByteArray> values;
            values.reserve(record.size());
            for (const QVariant &value : record)
                values.append(valueText(value).toUtf8());
            rows.append(values);
        }
        texts.append(rows);
    }
    const auto write = [&](bool encoded) -> std::optional<QByteArray> {
        Writer writer(encoded);
        for (qsizetype t = 0; t < tables.size(); ++t) {
            if (t)
                writer.divider();
            for (const QList<QByteArray> &values : std::as_const(texts[t])) {
                if (!writer.add(tables[t].keys, values))
                    return std::nullopt;
            }
        }
        return writer.take();
    };
    if (std::optional<QByteArray> plain = write(false))
        return *plain;
    return *write(true);
}

QByteArray valueUtf8(const DbValue &value)
{
    switch (value.kind) {
    case DbValue::Kind::Null:
        return QByteArrayLiteral("null");
    case DbValue::Kind::Integer:
        return QByteArray::number(value.integer);
    case DbValue::Kind::Real:
        return valueText(value.real).toUtf8();
    case DbValue::Kind::Text:
        if (validUtf8(value.bytes))
            return value.bytes;
        return QString::fromUtf8(value.bytes).toUtf8();
    case DbValue::Kind::Blob:
        return QString::fromUtf8(value.bytes).toUtf8();
    }
    return {};
}

Writer::Writer(bool encoded, FileOutput *output)
    : m_output(output)
    , m_encoded(encoded)
{
    if (encoded)
        appendRow(kEncodedMarker.toUtf8());
}

void Writer::divider()
{
    appendRow(kDivider.toUtf8());
}

bool Writer::add(const QStringList &keys, const QList<QByteArray> &values)
{
    if (!m_encoded && !readsBackUtf8(keys, values))
        return false;
    const QList<QByteArray> &keyBytes = patternsOf(keys).latin;
    m_record.resize(0);
    m_record += '{';
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i)
            m_record += QByteArrayView(", ");
        m_record += keyBytes.at(i);
        m_record += QByteArrayView(": ");
        const QByteArray value = values.value(i);
        if (m_encoded)
            appendEncodedUtf8(m_record, value);
        else
            m_record += value;
    }
    m_record += '}';
    appendRow(m_record);
    return true;
}

void Writer::appendRow(const QByteArray &field)
{
    if (m_rows)
        m_out += QByteArrayLiteral("\r\n");
    m_rows = true;
    appendCsvField(m_out, field);
    // One buffer of a few megabytes used again and again: fresh memory for a
    // whole file costs more than the copies.
    constexpr qsizetype kPiece = 4 << 20;
    if (m_output && m_out.size() >= kPiece) {
        m_output->write(m_out);
        m_out.resize(0);
    }
}

void Writer::finish()
{
    if (m_output && !m_out.isEmpty()) {
        m_output->write(m_out);
        m_out.resize(0);
    }
}

FileOutput::FileOutput(QString name)
    : m_name(std::move(name))
{
}

FileOutput::~FileOutput() = default; // an uncommitted QSaveFile removes its temporary file

void FileOutput::open()
{
    const QString folder = func_helper::backupFolder();
    const QString path = folder + QLatin1Char('/') + m_name;
    const QFileInfo info(path);
    if (m_name.contains(QLatin1Char('/')) || m_name.contains(QLatin1Char('\\')) ||
        QDir(info.absolutePath()) != QDir(folder) ||
        QFileInfo(folder).fileName() != QLatin1String("vantro_backup"))
        throw FileError(QStringLiteral("The backup file would leave the backup folder"));
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("The backup file could not be written: %1").arg(file->errorString()));
    m_file = std::move(file);
    m_path = path;
}

void FileOutput::write(QByteArrayView bytes)
{
    if (!m_file)
        open();
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        throw FileError(
            QStringLiteral("The backup file could not be written: %1").arg(m_file->errorString()));
}

QString FileOutput::commit()
{
    if (!m_file)
        open();
    if (!m_file->commit())
        throw FileError(
            QStringLiteral("The backup file could not be written: %1").arg(m_file->errorString()));
    m_file.reset();
    return m_path;
}

QStringList csvFields(const QByteArray &bytes)
{
    QStringList fields;
    for (const QByteArray &field : csvFieldsUtf8(bytes))
        fields.append(QString::fromUtf8(field));
    return fields;
}

QList<QByteArray> csvFieldsUtf8(const QByteArray &bytes)
{
    if (!validUtf8(bytes))
        throw FormatError(QStringLiteral("The backup file is not valid UTF-8"));
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte-order mark is not text

    QList<QByteArray> fields;
    FieldBytes field;
    bool rowHasContent = false;
    const auto endField = [&] { fields.append(field.take(bytes)); };
    while (i < n) {
        const char c = p[i];
        if (c == '"' && field.isEmpty()) {
            // A quoted field runs to the next double quote that is not doubled.
            ++i;
            while (i < n) {
                const void *hit = std::memchr(p + i, '"', size_t(n - i));
                if (!hit) { // lenient: the rest of the text
                    field.append(p + i, n - i);
                    i = n;
                    break;
                }
                const qsizetype quote = static_cast<const char *>(hit) - p;
                field.append(p + i, quote - i);
                if (quote + 1 < n && p[quote + 1] == '"') {
                    field.append(p + quote, 1);
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            rowHasContent = true;
            continue;
        }
        if (c == ',') {
            endField();
            rowHasContent = true;
            ++i;
            continue;
        }
        const bool crlf = c == '\r' && i + 1 < n && p[i + 1] == '\n';
        if (crlf || c == '\n') {
            if (rowHasContent || !field.isEmpty())
                endField();
            rowHasContent = false;
            i += crlf ? 2 : 1;
            continue;
        }
        // Text up to the next comma or line end; a stray double quote is text too.
        qsizetype end = i + 1;
        while (end < n && p[end] != ',' && p[end] != '\n' && p[end] != '\r')
            ++end;
        field.append(p + i, end - i);
        i = end;
    }
    if (rowHasContent || !field.isEmpty())
        endField();
    return fields;
}

Contents contentsOf(const QByteArray &bytes)
{
    const Records records = recordsOf(bytes);
    Contents contents;
    contents.encoded = records.encoded;
    contents.records.reserve(records.records.size());
    for (const QByteArray &record : records.records)
        contents.records.append(QString::fromUtf8(record));
    return contents;
}

Records recordsOf(const QByteArray &bytes)
{
    Records records;
    records.records = csvFieldsUtf8(bytes);
    if (!records.records.isEmpty() && records.records.first() == kEncodedMarker.toUtf8()) {
        records.encoded = true;
        records.records.removeFirst();
    }
    return records;
}

QStringList valuesOf(const QString &record, const QStringList &keys, bool encoded)
{
    const QStringView view(record);
    const KeyPatterns &patterns = patternsOf(keys);
    const Spans spans = keySpans(view, patterns);
    QStringList values;
    values.reserve(keys.size());
    for (qsizetype k = 0; k < spans.size(); ++k) {
        QString text = view.mid(spans[k].start, spans[k].end - spans[k].start).trimmed().toString();
        if (k + 1 == spans.size())
            text.remove(QLatin1Char('}'));
        values.append(encoded ? decodeValue(text) : text);
    }
    return values;
}

QList<QByteArray> valuesUtf8(const QByteArray &record, const QStringList &keys, bool encoded,
                             const QStringList &mayLack)
{
    const QByteArrayView view(record);
    const KeyPatterns &patterns = patternsOf(keys);
    const Spans spans = keySpans(view, patterns, mayLack);
    // The value that runs to the record's end, where the plain rule drops braces.
    qsizetype last = spans.size() - 1;
    while (last > 0 && spans[last].start < 0)
        --last;
    QList<QByteArray> values;
    values.reserve(keys.size());
    for (qsizetype k = 0; k < spans.size(); ++k) {
        if (spans[k].start < 0) {
            values.append(QByteArray());
            continue;
        }
        const QByteArrayView raw = view.sliced(spans[k].start, spans[k].end - spans[k].start);
        const std::optional<QByteArrayView> trimmed = trimmedAscii(raw);
        QByteArray text =
            trimmed ? pieceOf(record, *trimmed) : QString::fromUtf8(raw).trimmed().toUtf8();
        if (k == last && text.contains('}'))
            text.replace("}", "");
        if (encoded)
            text = decodeUtf8(text);
        values.append(text);
    }
    return values;
}

TwoTables splitAtDivider(const QStringList &records)
{
    const auto [headers, lines] = splitTwo(records, kDivider);
    return {headers, lines};
}

TwoTableRecords splitAtDivider(const QList<QByteArray> &records)
{
    const auto [headers, lines] = splitTwo(records, kDivider.toUtf8());
    return {headers, lines};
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
    FileOutput output(name);
    output.write(bytes);
    co_return output.commit();
}

namespace {

[[noreturn]] void notRegular()
{
    throw FileError(QStringLiteral("The backup file is not a regular file"));
}

[[noreturn]] void unreadable(const QString &reason)
{
    throw FileError(QStringLiteral("The backup file could not be read: %1").arg(reason));
}

// Opens the file for reading only when it is a regular file, checked on the
// opened descriptor so that nothing can be swapped in between. A FIFO opens
// without waiting for a writer, and is then refused like a device or folder.
std::unique_ptr<QFile> openRegular(const QString &path)
{
    auto file = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    QByteArray target = QFile::encodeName(path);
    struct stat info;
    if (::lstat(target.constData(), &info) != 0)
        unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode)) {
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size())
            unreadable(QString::fromLocal8Bit(std::strerror(errno)));
        link.truncate(length);
        if (!link.startsWith('/'))
            link = QFile::encodeName(QFileInfo(path).absolutePath()) + '/' + link;
        target = link;
    }
    // O_NOFOLLOW: a link to a link is not followed a second time.
    const int fd = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            notRegular();
        unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        notRegular();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        unreadable(file->errorString());
    }
#else
    QFileInfo info(path);
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    if (info.isSymLink() || !info.isFile())
        notRegular();
    file->setFileName(info.absoluteFilePath());
    if (!file->open(QIODevice::ReadOnly))
        unreadable(file->errorString());
#endif
    return file;
}

} // namespace

RecordReader::RecordReader(const QString &path, qsizetype maxRecord)
    : m_file(openRegular(path))
    , m_size(m_file->size())
    , m_maxRecord(maxRecord)
{
}

RecordReader::~RecordReader() = default;

bool RecordReader::readSlice()
{
    // A long record is read in steps of a few slices: each step's scan goes
    // on where the last one stopped, and the buffer never holds much more
    // than the record.
    constexpr qint64 kSlice = 1 << 20;
    constexpr qint64 kLongStep = 4 * kSlice;
    if (m_atEnd)
        return false;
    // What is read already goes: the rest slides to the front, in place (the
    // buffer is never shared: records leave it as copies or take it whole).
    if (m_pos > 0) {
        const qsizetype rest = m_buffer.size() - m_pos;
        if (rest > 0)
            std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(rest));
        m_buffer.truncate(rest);
        m_dropped += m_pos;
        m_pos = 0;
    }
    // The buffer is the unfinished record, and at most a line end's first
    // byte after it.
    const qsizetype had = m_buffer.size();
    if (had > m_maxRecord + 1)
        tooLong();
    const qint64 want = qMin<qint64>(had < kLongStep ? kSlice : kLongStep, m_maxRecord + 2 - had);
    m_buffer.resize(had + want);
    const qint64 got = m_file->read(m_buffer.data() + had, want);
    if (got < 0)
        unreadable(m_file->errorString());
    m_buffer.resize(had + got);
    if (got == 0)
        m_atEnd = true;
    return true;
}

void RecordReader::tooLong()
{
    throw FormatError(QStringLiteral("A record of the backup file is too long"));
}

// One record from m_pos, by the rules of csvFieldsUtf8; More when the buffer
// ends before the record is known to be whole. Unless `build`, the record is
// only found, not copied out, and the reader stays where it was; such a scan
// goes on where the last one stopped for want of bytes, so that a long
// record is looked at once while it is found, and once more when copied out.
RecordReader::Step RecordReader::step(QByteArray &record, bool build)
{
    const char *p = m_buffer.constData();
    const qsizetype n = m_buffer.size();
    qsizetype i = m_pos;
    qsizetype start = m_pos; // the record's first byte in the file
    bool rowHasContent = m_rowHasContent;
    bool quoted = false; // inside a quoted field, after its opening quote
    bool fieldEmpty = true;
    if (!build && m_resume.at >= 0) {
        i = m_pos + m_resume.at;
        quoted = m_resume.quoted;
        rowHasContent = m_resume.rowHasContent;
        fieldEmpty = m_resume.fieldEmpty;
    }
    m_resume = {};
    const qsizetype scanFrom = i;
    const auto more = [&](qsizetype at, bool inQuotes) {
        m_scanned += at - scanFrom;
        m_resume = {at - m_pos, inQuotes, rowHasContent, fieldEmpty};
        return Step::More;
    };
    // The record's bytes: while they are one run of the buffer (no doubled
    // quote inside), only where that run is; copied into `field` otherwise.
    QByteArray field;
    qsizetype runFrom = -1;
    qsizetype runSize = 0;
    const auto append = [&](const char *from, qsizetype size) {
        if (size <= 0)
            return;
        fieldEmpty = false;
        if (!build)
            return;
        const qsizetype at = from - p;
        if (runFrom < 0 && field.isNull()) {
            runFrom = at;
            runSize = size;
        } else if (runFrom >= 0 && runFrom + runSize == at) {
            runSize += size;
        } else {
            if (runFrom >= 0)
                field.append(p + runFrom, runSize);
            runFrom = -1;
            field.append(from, size);
        }
    };
    // `end` is where the record's bytes end, `next` where the next one starts.
    const auto finish = [&](qsizetype end, qsizetype next, bool endsRow) {
        m_scanned += next - scanFrom;
        if (end - start > m_maxRecord)
            tooLong();
        if (!build)
            return Step::Record;
        m_rowHasContent = !endsRow;
        if (runFrom >= 0 && runSize >= kTakeBuffer) {
            // A long record takes the buffer as it is, without a copy; what
            // follows it (less than a step) goes into a new one.
            if (!validUtf8(QByteArrayView(p + runFrom, runSize)))
                throw FormatError(QStringLiteral("The backup file is not valid UTF-8"));
            QByteArray taken = std::move(m_buffer);
            m_buffer = QByteArray(taken.constData() + next, taken.size() - next);
            taken.truncate(runFrom + runSize);
            taken.remove(0, runFrom);
            record = std::move(taken);
            m_dropped += next;
            m_pos = 0;
            return Step::Record;
        }
        if (runFrom >= 0)
            field = QByteArray(p + runFrom, runSize);
        if (!validUtf8(field))
            throw FormatError(QStringLiteral("The backup file is not valid UTF-8"));
        record = field.isNull() ? QByteArray("") : field;
        m_pos = next;
        return Step::Record;
    };
    while (i < n || quoted) {
        const char c = quoted ? '"' : p[i];
        if (quoted || (c == '"' && fieldEmpty)) {
            if (!quoted)
                ++i;
            quoted = false;
            bool closed = false;
            while (i < n) {
                const void *hit = std::memchr(p + i, '"', size_t(n - i));
                if (!hit)
                    break;
                const qsizetype quote = static_cast<const char *>(hit) - p;
                if (quote + 1 == n && !m_atEnd) {
                    // A doubled quote or the end of the field: known with the next byte.
                    append(p + i, quote - i);
                    return more(quote, true);
                }
                append(p + i, quote - i);
                if (quote + 1 < n && p[quote + 1] == '"') {
                    append(p + quote, 1);
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                closed = true;
                break;
            }
            if (!closed) {
                if (!m_atEnd) {
                    append(p + i, n - i);
                    return more(n, true);
                }
                append(p + i, n - i); // lenient: the rest of the text
                i = n;
            }
            rowHasContent = true;
            continue;
        }
        if (c == ',')
            return finish(i, i + 1, false);
        if (c == '\r' && i + 1 == n && !m_atEnd)
            return more(i, false);
        const bool crlf = c == '\r' && i + 1 < n && p[i + 1] == '\n';
        if (crlf || c == '\n') {
            const qsizetype next = i + (crlf ? 2 : 1);
            if (rowHasContent || !fieldEmpty)
                return finish(i, next, true);
            rowHasContent = false;
            i = next;
            start = next;
            m_pos = next; // an empty row: nothing pending
            m_rowHasContent = false;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && p[end] != ',' && p[end] != '\n' && p[end] != '\r')
            ++end;
        append(p + i, end - i);
        if (end == n && !m_atEnd)
            return more(n, false); // the text goes on in the next bytes
        i = end;
    }
    if (!m_atEnd)
        return more(n, false);
    if (rowHasContent || !fieldEmpty)
        return finish(n, n, true);
    m_scanned += n - scanFrom;
    m_pos = n;
    return Step::End;
}

std::optional<QByteArray> RecordReader::next()
{
    QByteArray record;
    // Whether the record being read was longer than the buffer: it is then
    // only found as more of it is read, and copied out once, when whole.
    bool pending = false;
    for (;;) {
        if (m_buffer.isEmpty() && !m_atEnd)
            readSlice();
        if (!m_started && m_dropped == 0 && m_pos == 0) {
            if (m_buffer.size() < 3 && !m_atEnd) {
                readSlice();
                continue;
            }
            if (m_buffer.startsWith("\xEF\xBB\xBF")) // a byte-order mark is not text
                m_pos = 3;
        }
        Step step = this->step(record, !pending);
        if (step == Step::Record && pending)
            step = this->step(record, true);
        if (step == Step::More) {
            pending = true;
            readSlice();
            continue;
        }
        if (step == Step::End)
            return std::nullopt;
        pending = false;
        if (!m_started) {
            m_started = true;
            if (record == kEncodedMarker.toUtf8()) {
                m_encoded = true;
                continue;
            }
        }
        return record;
    }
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
