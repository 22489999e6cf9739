#pragma once

#include "models/record_access.h"
#include "schema/supplier_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of suppliers: writes go to the service first and always to the
// local `suppliers` table; a write the service did not take waits in the sync
// queue. Reads ask the service first. Keeps nothing between calls.
class SupplierModel
{
public:
    // A new identifier (the record's own is ignored). {"status", "response"}
    static QCoro::Task<QVariantMap> insertDB(SupplierSchema supplier);
    // {"status", "response"}; a supplier this device never stored is written
    // as a local row when the service did not take the change.
    static QCoro::Task<QVariantMap> updateDB(SupplierSchema supplier);
    // The number of local rows removed.
    static QCoro::Task<int> deleteDB(QString supplierID, QString storeID);
    // The service's rows (possibly none), else the store's local rows; absent
    // when neither answers any.
    static QCoro::Task<std::optional<QList<QVariantMap>>> selectDB(QString storeID);
    // Where selectDB's rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> selectSource(QString storeID);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<std::optional<QList<QVariantMap>>> syncGetSupplier(QString dataID);
    static QCoro::Task<record_access::Sent> syncInsert(SupplierSchema supplier);
    static QCoro::Task<record_access::Sent> syncUpdate(SupplierSchema supplier);
    static QCoro::Task<bool> syncDelete(QString storeID, QString supplierID);
};
