#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "helper/text_forms.h"
#include "schema/customer_schema.h"
#include "schema/product_schema.h"

// a sale or a web-shop order with its lines; one row of `invoices` plus its rows of
// `invoice_products`. Every field may be absent. fromMap reads the keys of the columns (and of the
// service's extra fields); toMap writes the present fields that have a column.
struct InvoiceSchema
{
    std::optional<QString> invoiceID;
    std::optional<QString> employeeID;
    std::optional<QString> storeID;
    std::optional<QString> genInvoiceID;
    std::optional<qint64> seen;
    std::optional<qint64> dispatched;
    std::optional<qint64> delivered;
    std::optional<qint64> paid;
    QList<ProductSchema> products;
    // Amounts to their last digit, as charged and stored; one beyond what
    // money holds keeps its text.
    std::optional<StoredAmount> amount;
    std::optional<StoredAmount> totalPaid;
    std::optional<StoredAmount> balanceLeft;
    std::optional<QString> note;
    std::optional<QString> paymentRef;
    std::optional<CustomerSchema> customer;
    std::optional<QString> createdAt;
    std::optional<QString> orderStatusDate;
    std::optional<QString> dateRecord;
    // Not a column: set as a sale is recorded, the sold products that had a
    // change queued then (an edit the service had not taken), which the sale's
    // queue entry of the product took in.
    QStringList queuedProducts;

    static InvoiceSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
