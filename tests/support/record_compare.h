#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Records of one kind as the device and the service each hold them, made
// into texts that are equal when the records are.
namespace vantro_test {

// Money and counts as one text: "5", "5.0" and 5 are the same value.
QString numberText(const QVariant &value);

// One kind of record as both sides hold it: its key and the fields compared.
struct ComparedKind
{
    QString table;
    QString key;
    QStringList fields;
};

// "id field=value ..." of each record, sorted: equal lists, equal records.
// The fields named in `numbers` compare as numbers.
QStringList describedRecords(const QList<QVariantMap> &records, const ComparedKind &kind,
                             const QStringList &numbers);

} // namespace vantro_test
