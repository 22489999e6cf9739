#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

// Finds the same few fields in each of many rows. The rows of one read almost
// always have the same keys (every local read; a service answer mostly), so
// the places found in one row are tried first in the next: one walk along the
// row, each key checked where it was before, instead of a search per field. A
// row of other keys is searched as usual and its places kept for the next.
template<std::size_t N>
class RowFields
{
public:
    explicit RowFields(std::array<QString, N> keys)
        : m_keys(std::move(keys))
    {
    }

    // The values of the keys in `row`, in the order the keys were given;
    // nullptr for a key the row lacks. Valid while the row is unchanged.
    std::array<const QVariant *, N> find(const QVariantMap &row)
    {
        return findIn(row.constBegin(), row.constEnd(), row);
    }
    // The same for a row to change in place (detaches it first).
    std::array<QVariant *, N> find(QVariantMap &row)
    {
        row.detach();
        const auto found = findIn(std::as_const(row).constBegin(), std::as_const(row).constEnd(),
                                  std::as_const(row));
        std::array<QVariant *, N> values;
        for (std::size_t i = 0; i < N; ++i)
            values[i] = const_cast<QVariant *>(found[i]); // the row is detached and ours
        return values;
    }

private:
    static bool sameKey(const QString &key, const QString &known)
    {
        // Keys of one read share their text: a pointer check settles most.
        return key.size() == known.size() && (key.constData() == known.constData() || key == known);
    }

    std::array<const QVariant *, N> findIn(QVariantMap::const_iterator begin,
                                           QVariantMap::const_iterator end, const QVariantMap &row)
    {
        std::array<const QVariant *, N> values{};
        if (m_rowSize == row.size() && m_rowSize > 0) {
            bool same = true;
            auto field = begin;
            qsizetype at = 0;
            for (std::size_t k = 0; k < N && same; ++k) {
                const Place &place = m_order[k];
                std::advance(field, place.at - at);
                at = place.at;
                same = sameKey(field.key(), place.known);
                values[place.key] = &field.value();
            }
            if (same)
                return values;
        }
        // Searched as usual; the places are kept for the next row when the
        // row has every key.
        m_rowSize = -1;
        bool all = true;
        for (std::size_t k = 0; k < N; ++k) {
            const auto field = row.constFind(m_keys[k]);
            values[k] = field == end ? nullptr : &field.value();
            all = all && field != end;
        }
        if (!all)
            return values;
        for (std::size_t k = 0; k < N; ++k) {
            const auto field = row.constFind(m_keys[k]);
            m_order[k] = {qsizetype(std::distance(begin, field)), k, field.key()};
        }
        std::sort(m_order.begin(), m_order.end(),
                  [](const Place &a, const Place &b) { return a.at < b.at; });
        m_rowSize = row.size();
        return values;
    }

    struct Place
    {
        qsizetype at = 0;    // the field's place in the row
        std::size_t key = 0; // which of m_keys
        QString known;       // the key as the row holds it
    };

    std::array<QString, N> m_keys;
    std::array<Place, N> m_order; // by place in the row
    qsizetype m_rowSize = -1;
};
