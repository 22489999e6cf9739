#pragma once

#include "models/record_access.h"
#include "schema/product_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of products: the service first, the local `products` table as
// fallback and always for writes; writes the service did not take wait in the
// sync queue. Keeps nothing between calls.
class ProductModel
{
public:
    // Reads. Each completes with the service's rows when it answers with
    // success, otherwise with the store's local rows.
    static QCoro::Task<QList<QVariantMap>> selectDB(QString storeID);
    // Where selectDB's rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> selectSource(QString storeID);
    static QCoro::Task<QList<QVariantMap>> selectByProductID(QString productID, QString storeID);
    // The first page (100 rows) of a category, each with its `category` name.
    static QCoro::Task<QList<QVariantMap>> selectByCategoryDB(QString storeID, QString categoryID);
    // The page that starts after `offset` rows already loaded.
    static QCoro::Task<QList<QVariantMap>> selectByCategoryByLimit(QString storeID,
                                                                   QString categoryID, int offset);
    // At most one product: whether the category still holds any.
    static QCoro::Task<QList<QVariantMap>> fetchOneCategoryProduct(QString storeID,
                                                                   QString categoryID);
    // The local table alone: a product added offline waits there for its replay.
    static QCoro::Task<QList<QVariantMap>> fetchOneLocalCategoryProduct(QString storeID,
                                                                        QString categoryID);
    static QCoro::Task<std::optional<qint64>> getProductCount(QString storeID);
    // `ids`: identifiers joined by ", ".
    static QCoro::Task<QList<QVariantMap>> selectWhereInDB(QString storeID, QString ids);
    // As selectWhereInDB, from the local table only; a failing read gives none.
    static QCoro::Task<QList<QVariantMap>> fetchByIDsLocal(QString storeID, QString ids);
    static QCoro::Task<QList<QVariantMap>> searchProductByName(QString storeID, QString text);
    // Where searchProductByName's rows come from, for reading them one at a
    // time (DBHelper::visitRows): a text no name can hold gives no rows.
    static QCoro::Task<record_access::TableSource> searchSourceByName(QString storeID,
                                                                      QString text);
    // Products expiring before `date` ("yyyy-MM-dd") or at or below their
    // alert quantity, each with its `category` name.
    static QCoro::Task<QList<QVariantMap>> selectExpiryProducts(QString storeID, QString date);

    // Writes: the service, then the local table whatever it answered.
    // {"status": bool, "response": text}
    static QCoro::Task<QVariantMap> insertDB(ProductSchema product);
    // {"status": bool, "imageName": text, "response": text, "itemsLeft": text}.
    // `source` is for the caller ("pos" after a sale); it does not change the
    // write. `storedPictures`: the stored pictures go, as a replay sends them,
    // in place of those the product picks (the till's write of a product
    // whose change, queued before the sale, this write ends: a picture it
    // changed reaches the service only so). The stock is not the caller's to
    // set: the count sent is the one
    // the device holds once the write is stored, the stored count is left to the
    // stock moves, and "itemsLeft" is the count held once the write is stored
    // (absent when the device holds no such row).
    // `readAt`: the products' restore mark (restore_marks::of) when the record
    // was read; when a restore has replaced the products since, nothing is
    // sent or stored and the write fails with RestoredMeanwhileError.
    // A product deleted on this device (its delete queued or gone) is neither
    // stored nor sent: status false with this response.
    static inline const QString kDeletedHere =
        QStringLiteral("This product was deleted on this device");
    static QCoro::Task<QVariantMap> updateDB(ProductSchema product, QString source,
                                             std::optional<quint64> readAt = std::nullopt,
                                             bool storedPictures = false);
    static QCoro::Task<bool> deleteDB(QString storeID, QString productID);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<std::optional<QList<QVariantMap>>> syncSelectByProductID(QString productID);
    static QCoro::Task<record_access::Sent> syncInsert(ProductSchema product);
    static QCoro::Task<record_access::Sent> syncUpdate(ProductSchema product);
    static QCoro::Task<bool> syncDelete(QString storeID, QString productID);

    // Rows on a category page.
    static constexpr int kPageSize = 100;
};
