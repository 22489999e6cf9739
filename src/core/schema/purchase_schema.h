#pragma once

#include "schema/purchase_product_schema.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The purchase being edited in the purchase form; never stored as such.
struct PurchaseSchema
{
    std::optional<QString> purchaseID;
    std::optional<QString> storeID = QString();
    std::optional<QString> employeeID = QString();
    std::optional<QString> supplierID = QString();
    std::optional<QString> supplier;
    std::optional<QString> invoiceID = QString();
    std::optional<QString> date = QString();
    QList<PurchaseProductSchema> products;
    std::optional<QString> file = QString();
    std::optional<QString> note = QString();
    std::optional<QString> due = QString();
};

// The purchase in progress travels in route data (to the supplier form and
// back) as this shared pointer.
using PurchaseDraftPtr = std::shared_ptr<PurchaseSchema>;
