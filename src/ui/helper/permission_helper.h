#pragma once

#include "schema/store_schema.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class Providers;

// The check in front of every guarded action: the owner may do everything,
// an employee only what the owner granted.
class PermissionHelper
{
public:
    PermissionHelper() = delete;

    // The areas, as the screens name them.
    static inline const QString kSupplier = QStringLiteral("Supplier");
    static inline const QString kInvoice = QStringLiteral("Invoice");
    static inline const QString kPurchase = QStringLiteral("Purchase");
    static inline const QString kProduct = QStringLiteral("Product");
    static inline const QString kCustomer = QStringLiteral("Customer");
    static inline const QString kCategory = QStringLiteral("Category");
    static inline const QString kEmployee = QStringLiteral("Employee");
    static inline const QString kBackup = QStringLiteral("Backup");
    static inline const QString kStore = QStringLiteral("Store");
    static QStringList areas();

    // true for the signed-in owner of store; for an employee, when the
    // area's flag of their cached record (loaded for this store) is 1 or
    // more. Every doubt refuses. Changes nothing.
    static QCoro::Task<bool> hasPermission(Providers &providers, std::shared_ptr<StoreSchema> store,
                                           QString area);

    // What a screen shows when the check refuses its action.
    enum class Action { Add, Edit, Delete, Cancel, ChangePermission, Backup, Restore };
    static QString refusalText(Action action, const QString &area);
};
