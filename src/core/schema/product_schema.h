#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// a product of the catalogue, and also one sold line of an invoice. As a product it is one row of
// `products`; as an invoice line it is one row of `invoice_products`, and the fields that only
// lines use are marked *line* in the column of the table. Every field may be absent. fromMap reads
// the keys of the columns (and of the service's extra fields); toMap writes the present fields that
// have a column.
struct ProductSchema
{
    std::optional<QString> productID;
    std::optional<QString> productName;
    std::optional<QString> costPrice;
    std::optional<QString> sellingPrice;
    std::optional<QString> employeeID;
    std::optional<QString> genInvoiceID;
    std::optional<QString> tax;
    std::optional<QString> categoryID;
    std::optional<QString> categoryName;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QString> imageTwo;
    std::optional<QString> imageThree;
    std::optional<QString> imageFour;
    std::optional<QString> imageFile;      // path of the picked file
    std::optional<QString> imageFileTwo;   // path of the picked file
    std::optional<QString> imageFileThree; // path of the picked file
    std::optional<QString> imageFileFour;  // path of the picked file
    std::optional<QString> storeID;
    std::optional<QString> barcode;
    std::optional<QString> oldItemsLeft;
    std::optional<QString> itemsLeft;
    std::optional<QString> itemsSelected;
    std::optional<QString> alertQuantity;
    std::optional<QString> invoiceProductID;
    std::optional<QString> invoiceID;
    std::optional<QString> unit;
    std::optional<QString> expiryDate;
    std::optional<qint64> views;
    std::optional<QString> dateRecord;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<bool> url;

    static ProductSchema fromMap(const QVariantMap &map);
    QVariantMap toMap() const;     // columns of `products`
    QVariantMap toLineMap() const; // columns of `invoice_products`
};
