#include "schema/invoice_schema.h"

#include "schema/record_map.h"

using namespace record_map;

InvoiceSchema InvoiceSchema::fromMap(const QVariantMap &map)
{
    InvoiceSchema r;
    r.invoiceID = readText(map, QStringLiteral("invoiceID"));
    r.employeeID = readText(map, QStringLiteral("employeeID"));
    r.storeID = readText(map, QStringLiteral("storeID"));
    r.genInvoiceID = readText(map, QStringLiteral("genInvoiceID"));
    r.seen = readInt(map, QStringLiteral("seen"));
    r.dispatched = readInt(map, QStringLiteral("dispatched"));
    r.delivered = readInt(map, QStringLiteral("delivered"));
    r.paid = readInt(map, QStringLiteral("paid"));
    for (const QVariant &line : map.value(QStringLiteral("products")).toList())
        r.products.append(ProductSchema::fromMap(line.toMap()));
    r.amount = readAmount(map, QStringLiteral("amount"));
    r.totalPaid = readAmount(map, QStringLiteral("totalPaid"));
    r.balanceLeft = readAmount(map, QStringLiteral("balanceLeft"));
    r.note = readText(map, QStringLiteral("note"));
    r.paymentRef = readText(map, QStringLiteral("paymentRef"));
    // The service sends the buyer as an object; a row keeps only its identifier
    // and name, and a row without either has no buyer.
    const QVariant customer = map.value(QStringLiteral("customer"));
    if (customer.typeId() == QMetaType::QVariantMap && !customer.toMap().isEmpty()) {
        r.customer = CustomerSchema::fromMap(customer.toMap());
    } else {
        CustomerSchema c;
        c.customerID = readText(map, QStringLiteral("customerID"));
        c.name = readText(map, QStringLiteral("customerName"));
        if (c.customerID || c.name)
            r.customer = c;
    }
    r.createdAt = readText(map, QStringLiteral("createdAt"));
    r.orderStatusDate = readText(map, QStringLiteral("orderStatusDate"));
    r.dateRecord = readText(map, QStringLiteral("dateRecord"));
    return r;
}

QVariantMap InvoiceSchema::toMap() const
{
    QVariantMap m;
    put(m, QStringLiteral("invoiceID"), invoiceID);
    put(m, QStringLiteral("employeeID"), employeeID);
    put(m, QStringLiteral("storeID"), storeID);
    put(m, QStringLiteral("genInvoiceID"), genInvoiceID);
    put(m, QStringLiteral("seen"), seen);
    put(m, QStringLiteral("dispatched"), dispatched);
    put(m, QStringLiteral("delivered"), delivered);
    put(m, QStringLiteral("paid"), paid);
    put(m, QStringLiteral("amount"), amount);
    put(m, QStringLiteral("totalPaid"), totalPaid);
    put(m, QStringLiteral("balanceLeft"), balanceLeft);
    put(m, QStringLiteral("note"), note);
    put(m, QStringLiteral("paymentRef"), paymentRef);
    put(m, QStringLiteral("createdAt"), createdAt);
    put(m, QStringLiteral("orderStatusDate"), orderStatusDate);
    put(m, QStringLiteral("dateRecord"), dateRecord);
    if (customer) {
        put(m, QStringLiteral("customerID"), customer->customerID);
        put(m, QStringLiteral("customerName"), customer->name);
    }
    return m;
}
