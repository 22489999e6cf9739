#include "controllers/category_provider.h"

#include "controllers/session_guard.h"
#include "models/category_model.h"
#include "models/product_model.h"

CategoryRecords CategoryProvider::setCategories(const QList<QVariantMap> &rows)
{
    CategoryRecords records;
    records.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        auto record = std::make_shared<CategorySchema>(CategorySchema::fromMap(row));
        record->employeeID.reset();
        record->url = record->url.value_or(false);
        records.append(record);
    }
    return records;
}

QCoro::Task<CategoryRecords> CategoryProvider::fetchCategories(QString storeID)
{
    if (!m_categories.isEmpty())
        co_return kept();
    // A screen's reload may still be reading when the holders go (sign-out, tests).
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<QList<QVariantMap>> rows = co_await CategoryModel::selectDB(storeID);
    if (!session || !rows)
        co_return CategoryRecords{};
    m_categories = setCategories(*rows);
    notifyListeners();
    co_return kept();
}

QCoro::Task<CategoryRecords> CategoryProvider::fetchCacheCategories(QString storeID)
{
    if (!m_categories.isEmpty())
        co_return kept();
    const CategoryRecords loaded = co_await fetchCategories(storeID);
    co_return loaded;
}

CategoryPtr CategoryProvider::getCategory(const QString &categoryID) const
{
    for (const CategoryPtr &category : m_categories) {
        if (category->categoryID == categoryID)
            return category;
    }
    return nullptr;
}

void CategoryProvider::removeCategory(const QString &categoryID)
{
    m_categories.removeIf(
        [&](const CategoryPtr &category) { return category->categoryID == categoryID; });
}

QCoro::Task<QVariantMap> CategoryProvider::insert(QString storeID, QString employeeID,
                                                  QString category,
                                                  std::optional<QString> imageBase64,
                                                  std::optional<QString> imageFile)
{
    m_categories.clear();
    const QVariantMap result =
        co_await CategoryModel::insertDB(storeID, employeeID, category, imageBase64, imageFile);
    co_return result;
}

QCoro::Task<QVariantMap> CategoryProvider::update(QString storeID, QString employeeID,
                                                  QString categoryID, QString category,
                                                  std::optional<QString> imageBase64,
                                                  std::optional<QString> imageFile)
{
    const QVariantMap result = co_await CategoryModel::updateDB(storeID, employeeID, categoryID,
                                                                category, imageBase64, imageFile);
    co_return result;
}

QCoro::Task<int> CategoryProvider::delete_(QString storeID, QString categoryID)
{
    const QList<QVariantMap> onService =
        co_await ProductModel::fetchOneCategoryProduct(storeID, categoryID);
    if (!onService.isEmpty())
        co_return 0;
    // A product added offline is only in the local table until its replay.
    const QList<QVariantMap> local =
        co_await ProductModel::fetchOneLocalCategoryProduct(storeID, categoryID);
    if (!local.isEmpty())
        co_return 0;
    co_await CategoryModel::deleteDB(storeID, categoryID);
    co_return 1;
}

void CategoryProvider::clearSession()
{
    m_categories.clear();
    notifyListeners();
}
