#pragma once

#include "models/record_access.h"
#include "schema/category_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Data access of product categories: the service first, the local
// `categories` table as fallback and always for writes; writes the service
// did not take wait in the sync queue. Keeps nothing between calls.
class CategoryModel
{
public:
    // The service's categories, or the store's local ones; none when the
    // service cannot answer and the store has no local category.
    static QCoro::Task<std::optional<QList<QVariantMap>>> selectDB(QString storeID);
    // Where selectDB's rows come from, for reading them one at a time.
    static QCoro::Task<record_access::TableSource> selectSource(QString storeID);
    // `image`: the picture as base64 text (or its address); `imageFile`: a
    // picked file. {"status": bool, "response": text}
    static QCoro::Task<QVariantMap> insertDB(QString storeID, QString employeeID, QString category,
                                             std::optional<QString> image,
                                             std::optional<QString> imageFile);
    static QCoro::Task<QVariantMap> updateDB(QString storeID, QString employeeID,
                                             QString categoryID, QString category,
                                             std::optional<QString> image,
                                             std::optional<QString> imageFile);
    // The number of local rows deleted.
    static QCoro::Task<int> deleteDB(QString storeID, QString categoryID);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const CategorySchema &record);

    // Replay of a queued write; true when nothing more needs sending.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<std::optional<QList<QVariantMap>>> syncSelectByID(QString categoryID);
    static QCoro::Task<record_access::Sent> syncInsert(CategorySchema category);
    static QCoro::Task<record_access::Sent> syncUpdate(CategorySchema category);
    static QCoro::Task<bool> syncDelete(QString storeID, QString categoryID);
};
