#pragma once

#include "controllers/change_notifier.h"
#include "schema/category_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

using CategoryPtr = std::shared_ptr<CategorySchema>;
using CategoryRecords = QList<CategoryPtr>;

// The current store's product categories, loaded once and kept in memory.
//
// Records are shared: the grid's card, the holder's list and the form's route
// data hold one object. An empty list means "not loaded": the next load asks
// the data layer again. Screens change the list in place (a deleted entry
// leaves it, a save empties it) without a notification.
class CategoryProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    CategoryRecords &categories() { return m_categories; }
    const CategoryRecords &categories() const { return m_categories; }

    // Column maps (from the service or the local table) as records.
    static CategoryRecords setCategories(const QList<QVariantMap> &rows);

    // The kept list when there is one; else the data layer's rows, which become
    // the list (listeners told). No rows at all: an empty answer, nothing kept.
    QCoro::Task<CategoryRecords> fetchCategories(QString storeID);
    QCoro::Task<CategoryRecords> fetchCacheCategories(QString storeID);
    // The kept record of that identifier; null when the list holds none.
    CategoryPtr getCategory(const QString &categoryID) const;
    // Removes the kept record of that identifier (no notification).
    void removeCategory(const QString &categoryID);

    // Empties the list first, even when the write then fails. {"status", "response"}
    QCoro::Task<QVariantMap> insert(QString storeID, QString employeeID, QString category,
                                    std::optional<QString> imageBase64,
                                    std::optional<QString> imageFile);
    // `imageBase64`: the picture as shown (base64 text, or the stored address).
    QCoro::Task<QVariantMap> update(QString storeID, QString employeeID, QString categoryID,
                                    QString category, std::optional<QString> imageBase64,
                                    std::optional<QString> imageFile);
    // 0 when a product of the store still names the category (on the service or
    // only in the local table, where a product added offline waits); else the
    // category is deleted (queued when the service cannot take it) and 1.
    QCoro::Task<int> delete_(QString storeID, QString categoryID);

    // Sign-out: the next store must not see these categories.
    void clearSession() override;
    // The list goes as at sign-out (listeners told).
    void forgetRestored() override { clearSession(); }

private:
    // A copy of the list for a coroutine's answer: GCC 12 moves from a member
    // named in `co_return`, which would empty the kept list.
    CategoryRecords kept() const { return m_categories; }

    CategoryRecords m_categories;
};
