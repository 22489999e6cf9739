/*
 * Turns each record into one "key field=value ..." text and sorts the list. Two record sets then
 * compare equal exactly when their listed fields match.
 */
#include "record_compare.h"

namespace vantro_test {

QString numberText(const QVariant &value)
{
    // "5", "5.0" and 5 all become "5.00". Text that is not a number converts to 0 and gives
    // "0.00".
    return QString::number(value.toString().toDouble(), 'f', 2);
}

QStringList describedRecords(const QList<QVariantMap> &records, const ComparedKind &kind,
                             const QStringList &numbers)
{
    QStringList out;
    for (const QVariantMap &row : records) {
        QString text = row.value(kind.key).toString();
        for (const QString &field : kind.fields)
            text += QLatin1Char(' ') + field + QLatin1Char('=') +
                    (numbers.contains(field) ? numberText(row.value(field))
                                             : row.value(field).toString());
        out.append(text);
    }
    // Sorting makes the comparison ignore the order in which each side returned its records.
    out.sort();
    return out;
}

} // namespace vantro_test
