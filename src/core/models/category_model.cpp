#include "models/category_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/uuid.h"
#include "models/catalogue_support.h"

using catalogue::putPresent;

namespace {

const QString kTable = QStringLiteral("categories");
const QString kPart = QStringLiteral("imageFile");

QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// A browser build sends the picture text itself.
QList<QPair<QString, QString>> webFiles(const std::optional<QString> &image)
{
    if (image && !image->isEmpty())
        return {{kPart, *image}};
    return {};
}

QList<QPair<QString, QString>> pickedFile(const std::optional<QString> &imageFile)
{
    if (imageFile && !imageFile->isEmpty())
        return {{kPart, *imageFile}};
    return {};
}

QCoro::Task<> queueUnlessImageRefusal(QVariantMap result, QString categoryID, QString action)
{
    if (KHTTP::isSuccess(result) || catalogue::messageMentionsImage(result))
        co_return;
    co_await func_helper::setSync(kTable, categoryID, action);
}

} // namespace

QCoro::Task<std::optional<QList<QVariantMap>>> CategoryModel::selectDB(QString storeID)
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("select_store_categories"));
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result);
    const QVariantList arguments{storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM categories WHERE storeID = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<QVariantMap> CategoryModel::insertDB(QString storeID, QString employeeID,
                                                 QString category, std::optional<QString> image,
                                                 std::optional<QString> imageFile)
{
    const QString categoryID = UUID::getID();
    QVariantMap row{{QStringLiteral("categoryID"), categoryID},
                    {QStringLiteral("category"), category},
                    {QStringLiteral("storeID"), storeID},
                    {QStringLiteral("employeeID"), employeeID},
                    {QStringLiteral("createdAt"), catalogue::nowText()}};
    const QVariantMap noArgs;
    const QVariantMap result = co_await KHTTP::postWithFiles(
        QStringLiteral("add_category"), row, noArgs, pickedFile(imageFile), webFiles(image));
    row.insert(QStringLiteral("image"), orNull(image));
    co_await queueUnlessImageRefusal(result, categoryID, QStringLiteral("insert"));
    const qint64 rowId = co_await DBHelper::insert(kTable, row);
    if (rowId > 0)
        co_return QVariantMap{{QStringLiteral("status"), true},
                              {QStringLiteral("response"), QString()}};
    co_return QVariantMap{
        {QStringLiteral("status"), false},
        {QStringLiteral("response"), QStringLiteral("An error occured while adding category")}};
}

QCoro::Task<QVariantMap> CategoryModel::updateDB(QString storeID, QString employeeID,
                                                 QString categoryID, QString category,
                                                 std::optional<QString> image,
                                                 std::optional<QString> imageFile)
{
    QVariantMap row{{QStringLiteral("category"), category},
                    {QStringLiteral("employeeID"), employeeID},
                    {QStringLiteral("updatedAt"), catalogue::nowText()}};
    const QVariantMap ids{{QStringLiteral("categoryID"), categoryID},
                          {QStringLiteral("storeID"), storeID}};
    const QVariantMap result = co_await KHTTP::postWithFiles(
        QStringLiteral("update_category"), row, ids, pickedFile(imageFile), webFiles(image));
    row.insert(QStringLiteral("image"), orNull(image));
    row.insert(ids);
    co_await queueUnlessImageRefusal(result, categoryID, QStringLiteral("update"));
    // A category that only the service holds changes no row: still updated.
    const QVariantList where{categoryID, storeID};
    co_await DBHelper::update(kTable, row, QStringLiteral("categoryID = ? AND storeID = ?"), where);
    co_return QVariantMap{{QStringLiteral("status"), true},
                          {QStringLiteral("response"), QString()}};
}

QCoro::Task<int> CategoryModel::deleteDB(QString storeID, QString categoryID)
{
    const catalogue::DeleteOutcome outcome = co_await catalogue::deleteRecord(
        kTable, QStringLiteral("delete_category"), QStringLiteral("categoryID"), storeID, categoryID);
    co_return outcome.removed;
}

QCoro::Task<QVariantList> CategoryModel::restoreDB(QList<CategorySchema> categories)
{
    DbBatch batch;
    batch.delete_(kTable);
    for (const CategorySchema &c : categories) {
        batch.insert(kTable, {{QStringLiteral("categoryID"), orNull(c.categoryID)},
                              {QStringLiteral("storeID"), orNull(c.storeID)},
                              {QStringLiteral("category"), orNull(c.category)},
                              {QStringLiteral("image"), orNull(c.image)},
                              {QStringLiteral("employeeID"), orNull(c.employeeID)},
                              {QStringLiteral("createdAt"), orNull(c.createdAt)},
                              {QStringLiteral("updatedAt"), orNull(c.updatedAt)}});
    }
    // One transaction: a row that fails leaves the table as it was.
    co_await DBHelper::transaction(batch);
    co_return QVariantList{};
}

namespace {
// A queued category as its local row holds it; its picture is base64 text or
// an address, told apart when it is sent.
CategorySchema replayCategory(const QVariantMap &row)
{
    CategorySchema category = CategorySchema::fromMap(row);
    category.url.reset();
    return category;
}
} // namespace

QCoro::Task<bool> CategoryModel::syncData(QString action, QString dataID)
{
    const std::optional<QList<QVariantMap>> rows = co_await syncSelectByID(dataID);
    const bool sent = co_await catalogue::replayQueued<CategoryModel, CategorySchema>(action, dataID, rows,
                                                                       &replayCategory);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>> CategoryModel::syncSelectByID(QString categoryID)
{
    const QVariantList arguments{categoryID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM categories WHERE categoryID = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<bool> CategoryModel::syncInsert(CategorySchema category)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("categoryID"), category.categoryID);
    putPresent(form, QStringLiteral("category"), category.category);
    putPresent(form, QStringLiteral("storeID"), category.storeID);
    putPresent(form, QStringLiteral("employeeID"), category.employeeID);
    putPresent(form, QStringLiteral("image"), category.image);
    putPresent(form, QStringLiteral("createdAt"), category.createdAt);
    const QVariantMap noArgs;
    const QList<QPair<QString, std::optional<QString>>> images{{kPart, category.image}};
    const QVariantMap result = co_await catalogue::postWithImageTexts(
        QStringLiteral("add_category"), form, noArgs, images, webFiles(category.image));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> CategoryModel::syncUpdate(CategorySchema category)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("category"), category.category);
    putPresent(form, QStringLiteral("image"), category.image);
    putPresent(form, QStringLiteral("updatedAt"), category.updatedAt);
    putPresent(form, QStringLiteral("employeeID"), category.employeeID);
    QVariantMap ids;
    putPresent(ids, QStringLiteral("categoryID"), category.categoryID);
    putPresent(ids, QStringLiteral("storeID"), category.storeID);
    const QList<QPair<QString, std::optional<QString>>> images{{kPart, category.image}};
    const QVariantMap result = co_await catalogue::postWithImageTexts(
        QStringLiteral("update_category"), form, ids, images, webFiles(category.image));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> CategoryModel::syncDelete(QString storeID, QString categoryID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("categoryID"), categoryID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("delete_category"), form);
    co_return KHTTP::isSuccess(result);
}
