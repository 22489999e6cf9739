#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// one purchased line; the same class also carries a purchase's header fields when purchases are
// listed. Its fields cover the columns of `purchases` (header) and of `purchase_products` (line).
// Every field may be absent. fromMap reads the keys of the columns (and of
// the service's extra fields); toMap writes the present fields that have a column.
struct PurchaseProductSchema
{
    std::optional<QString> storeID;
    std::optional<QString> employeeID;
    std::optional<QString> purchaseID;
    std::optional<QString> supplierID;
    std::optional<QString> invoiceID;
    std::optional<QString> genID;
    std::optional<QString> ppID;
    std::optional<QString> date;
    std::optional<QString> productID;
    std::optional<QString> productName;
    std::optional<QString> available;
    std::optional<QString> quantity;
    std::optional<QString> costPrice;
    std::optional<QString> sellingPrice;
    std::optional<QString> tax;
    std::optional<QString> amountPaid;
    std::optional<QString> file;
    std::optional<QString> note;
    std::optional<QString> total;
    std::optional<QString> due;
    std::optional<QString> dateRecord;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<bool> url;

    static PurchaseProductSchema fromMap(const QVariantMap &map);
    QVariantMap toPurchaseMap() const; // columns of `purchases` (the header)
    QVariantMap toLineMap() const;     // columns of `purchase_products`
};
