#pragma once

#include "helper/func_helper.h"
#include "helper/khttp.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

class QFile;
class QSaveFile;
struct DbValue;

// The backup file: one data set per CSV file, one record per row, each record
// written as "{key: value, key: value}" and read back by its data set's keys.
//
// A record's value runs from its key to the next key of the list, so some
// values cannot come back as written (a value holding ", nextKey:", a "}" in
// the last value, blanks at the ends, ...). When every record of a file reads
// back exactly, the file is written in that plain form; otherwise it opens
// with the row kEncodedMarker and its values are percent-encoded where the
// plain form would lose them. The reader accepts both.
namespace backup_file {

inline const QString kDivider = QStringLiteral("{divider-divider: divider-divider}");
inline const QString kEncodedMarker = QStringLiteral("{vantro-backup: 2}");

// One table of a file: its keys in order and one list of values per record,
// aligned with the keys. A value is a text, a whole or real number, a bool,
// or null for no value.
struct Table
{
    QStringList keys;
    QList<QVariantList> records;
};

// The text of one value: text as it is, null for no value, numbers in their
// shortest form (twelve as 12.0 for a real number), true and false.
QString valueText(const QVariant &value);
// "{a: x, b: y}".
QString recordText(const QStringList &keys, const QStringList &values);
// A CSV field: bare, or in double quotes (inner ones doubled) when it holds a
// comma, a double quote, a carriage return or a line feed.
QString csvField(const QString &text);

// The whole file as UTF-8 bytes without a byte-order mark: the first table's
// rows, then (for two tables) the divider row and the second table's rows,
// joined by "\r\n" with nothing after the last row.
QByteArray fileBytes(const QList<Table> &tables);

// The fields of a file, every row's fields in order. Invalid UTF-8 fails with
// FormatError. Rows end at "\r\n" or "\n" outside double quotes; an empty file
// gives none.
QStringList csvFields(const QByteArray &bytes);

// The records of a file as texts, with the note whether the values are encoded.
struct Contents
{
    bool encoded = false;
    QStringList records;
};
Contents contentsOf(const QByteArray &bytes);

// The values of one record text by the key rule, decoded when `encoded`. A key
// that does not occur fails with FormatError.
QStringList valuesOf(const QString &record, const QStringList &keys, bool encoded);

// The record texts of a two-table file split at the divider. A file without
// the divider, or with either side empty, fails with FormatError.
struct TwoTables
{
    QStringList headers;
    QStringList lines;
};
TwoTables splitAtDivider(const QStringList &records);

// ---- the same on UTF-8 bytes, for whole tables -------------------------------
// They give the same results as the functions above without a QString per
// value: a backup of a store's products holds hundreds of megabytes of
// pictures.

// valueText of a value as SQLite holds it, as UTF-8.
QByteArray valueUtf8(const DbValue &value);

// A backup file written in pieces, as writeFile writes it: made in the
// backup folder with the first piece, it takes its name only on commit() and
// leaves no trace otherwise. Fails with FileError.
class FileOutput
{
public:
    explicit FileOutput(QString name);
    ~FileOutput();
    void write(QByteArrayView bytes);
    // Completes the file; its path.
    QString commit();

private:
    void open();
    QString m_name;
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// Builds a file's bytes record by record, in the plain form or (`encoded`)
// after kEncodedMarker with its values encoded. With an output, the bytes go
// there piece by piece (a backup of pictures is hundreds of megabytes) and
// finish() writes the rest; otherwise take() gives them all.
class Writer
{
public:
    explicit Writer(bool encoded, FileOutput *output = nullptr);
    bool encoded() const { return m_encoded; }
    void divider();
    // Adds a record of UTF-8 values aligned with `keys`. In the plain form,
    // false (and nothing added) when the record would not read back exactly:
    // the file must then be written again encoded.
    bool add(const QStringList &keys, const QList<QByteArray> &values);
    QByteArray take() { return std::move(m_out); }
    void finish();

private:
    void appendRow(const QByteArray &field);
    FileOutput *m_output = nullptr;
    QByteArray m_out;
    QByteArray m_record;
    bool m_encoded = false;
    bool m_rows = false;
};

// The fields of a file as UTF-8, as csvFields reads them. Fields may point
// into `bytes`: keep it while they are in use.
QList<QByteArray> csvFieldsUtf8(const QByteArray &bytes);

struct Records
{
    bool encoded = false;
    QList<QByteArray> records;
};
// As contentsOf; the records may point into `bytes`.
Records recordsOf(const QByteArray &bytes);

// As valuesOf, on a record's UTF-8. Values may point into `record`. A key of
// `mayLack` may be absent from the record: its value is then a null array.
QList<QByteArray> valuesUtf8(const QByteArray &record, const QStringList &keys, bool encoded,
                             const QStringList &mayLack = {});

struct TwoTableRecords
{
    QList<QByteArray> headers;
    QList<QByteArray> lines;
};
// As splitAtDivider.
TwoTableRecords splitAtDivider(const QList<QByteArray> &records);

// The most pictures one record holds, whatever its set: a product's four
// (a store has its logo and banner; a category, an employee and a purchase
// one each).
inline constexpr qint64 kMaxPictures = 4;

// The length of the base64 text of `bytes` bytes.
constexpr qint64 base64Size(qint64 bytes)
{
    return (bytes + 2) / 3 * 4;
}

// A backup file read a slice at a time for a restore: memory holds one slice
// and the record being read, whatever the size of the file.
class RecordReader
{
public:
    // The longest record a file may hold, in the file's bytes: the longest
    // the export writes. Its pictures, kMaxPictures at most, each up to what a
    // pick keeps and a download takes, are written as their base64 text,
    // which is never encoded. Its other texts are taken as long as one reply
    // of the service at most (the longest the service gives back; a text box
    // of the window takes far less), each byte written as
    // three at most (a percent code of the encoded form). Its keys,
    // their colons and the separators between values take kKeysAllowance at
    // most (a test holds every set's keys to it).
    static constexpr qsizetype kKeysAllowance = 64 << 10;
    static constexpr qsizetype kMaxRecord =
        qsizetype(kMaxPictures * base64Size(func_helper::kMaxImageBytes) +
                  3 * KHTTP::kMaxReplyBytes + kKeysAllowance);

    // Opens the file. What is not a regular file (a FIFO, a device, a folder;
    // a link is followed once and its target checked) fails with FileError
    // before a byte is read, as does a file that cannot be opened. A record
    // longer than `maxRecord` is refused (a test reads with a small bound).
    explicit RecordReader(const QString &path, qsizetype maxRecord = kMaxRecord);
    ~RecordReader();
    RecordReader(const RecordReader &) = delete;
    RecordReader &operator=(const RecordReader &) = delete;

    // The next record as csvFieldsUtf8 reads it (the kEncodedMarker row is
    // not a record); none after the last. A record of a megabyte or more
    // takes the reader's buffer without a copy: memory holds it about once.
    // Invalid UTF-8 or a record longer than the bound fails with FormatError, the latter as soon as
    // it is known, without reading the rest of the record.
    std::optional<QByteArray> next();
    // Whether the values are encoded; known once next() has been called.
    bool encoded() const { return m_encoded; }
    qint64 bytesRead() const { return m_dropped + m_pos; }
    qint64 size() const { return m_size; }
    // The bytes looked at so far, a byte looked at twice counted twice: a
    // record is looked at once to find it and once more to copy it out,
    // however many reads it takes.
    qint64 bytesScanned() const { return m_scanned; }

private:
    enum class Step { Record, More, End };
    Step step(QByteArray &record, bool build);
    bool readSlice();
    [[noreturn]] static void tooLong();

    // A record at least this long takes the buffer rather than a copy.
    static constexpr qsizetype kTakeBuffer = 1 << 20;

    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;  // where the next record starts in m_buffer
    qint64 m_dropped = 0; // bytes of the file before m_buffer
    qint64 m_size = 0;
    qint64 m_scanned = 0;
    qsizetype m_maxRecord = kMaxRecord;
    // Where a scan that wanted more bytes stopped, from m_pos (none: -1),
    // and what it knew there.
    struct Resume
    {
        qsizetype at = -1;
        bool quoted = false;
        bool rowHasContent = false;
        bool fieldEmpty = true;
    };
    Resume m_resume;
    bool m_atEnd = false; // the whole file is in m_buffer
    bool m_rowHasContent = false;
    bool m_started = false;
    bool m_encoded = false;
};

// "2023-07-05-Corner_Shop_products.csv": blanks, path separators, characters
// that file systems refuse and control characters become "_". A store without
// a name fails with FormatError.
QString fileName(const QDate &date, const QString &storeName, const QString &suffix);
// Writes the file into the backup folder in one step: the earlier file of
// that name stays whole until the new one is complete. Fails with FileError.
// Completes with the path.
QCoro::Task<QString> writeFile(QString name, QByteArray bytes);
// Reads a whole file; FileError when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace backup_file
