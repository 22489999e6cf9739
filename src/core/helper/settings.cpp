/*
 * Each call opens its own default QSettings; writes are synced at once.
 */
#include "helper/settings.h"

#include <QSettings>

namespace settings {
QString value(const QString &key)
{
    return QSettings().value(key).toString();
}
bool contains(const QString &key)
{
    return QSettings().contains(key);
}

void setValue(const QString &key, const QString &value)
{
    QSettings s;
    s.setValue(key, value);
    s.sync();
}

void clear()
{
    QSettings s;
    // Read before clear() wipes it, and written back only when it was set.
    const QVariant lastStore = s.value(kLastStore);
    s.clear();
    if (lastStore.isValid())
        s.setValue(kLastStore, lastStore);
    s.sync();
}
} // namespace settings
