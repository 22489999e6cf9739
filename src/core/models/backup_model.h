#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The local backup history: when each store last exported each data set.
class BackupModel
{
public:
    // The history rows of the store and data set; none when there is none.
    static QCoro::Task<std::optional<QList<QVariantMap>>> selectDB(QString storeID, QString action);
    // Completes with the new row's identifier.
    static QCoro::Task<qint64> insertDB(QString storeID, QString action, QString date);
    // Completes with the number of rows changed.
    static QCoro::Task<int> updateDB(QString storeID, QString action, QString date);
};
