/*
 * Category reads and writes for a store. Reads pass the service path and a local SQL fallback to
 * record_access's serviceOrLocal helpers. insertDB and updateDB write the local row in a
 * transaction first, then post a multipart form to the service and hand its answer to the
 * StoredWrite entry; deleteDB goes through deleteRecord. The sync methods rebuild a queued
 * category from its local row and post it again.
 */
#include "models/category_model.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/uuid.h"
#include "models/record_access.h"

using namespace record_access;

namespace {

const QString kTable = QStringLiteral("categories");
const QString kPart = QStringLiteral("imageFile");

// A browser build sends the picture text itself.
QList<QPair<QString, QString>> webFiles(const std::optional<QString> &image)
{
    if (image && !image->isEmpty())
        return {{kPart, *image}};
    return {};
}

// A picked path becomes a file part under the same part name, so one request can carry both a file
// part and a web-file part.
QList<QPair<QString, QString>> pickedFile(const std::optional<QString> &imageFile)
{
    if (imageFile && !imageFile->isEmpty())
        return {{kPart, *imageFile}};
    return {};
}

} // namespace

namespace {
// selectDB and selectSource share this path and SQL, so both read the same rows.
const QString kAllPath = QStringLiteral("select_store_categories");
const QString kAllSql = QStringLiteral("SELECT * FROM categories WHERE storeID = ?");
} // namespace

QCoro::Task<std::optional<QList<QVariantMap>>> CategoryModel::selectDB(QString storeID)
{
    // The service call gets no arguments; only the local fallback filters by storeID.
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(kAllPath, QVariantList(), kAllSql, arguments);
}

QCoro::Task<TableSource> CategoryModel::selectSource(QString storeID)
{
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocalSource(kAllPath, QVariantList(), kAllSql, arguments);
}

QCoro::Task<QVariantMap> CategoryModel::insertDB(QString storeID, QString employeeID,
                                                 QString category, std::optional<QString> image,
                                                 std::optional<QString> imageFile)
{
    // The identifier is made here, so the local row and the service get the same categoryID.
    const QString categoryID = UUID::getID();
    QVariantMap row{{QStringLiteral("categoryID"), categoryID},
                    {QStringLiteral("category"), category},
                    {QStringLiteral("storeID"), storeID},
                    {QStringLiteral("employeeID"), employeeID},
                    {QStringLiteral("createdAt"), nowText()}};
    // Only the stored row keeps the image text (null when absent); the posted form leaves it out,
    // and the picture goes as parts instead.
    QVariantMap stored = row;
    stored.insert(QStringLiteral("image"), orNull(image));
    DbBatch batch;
    batch.insert(kTable, stored);
    // The entry is built on the batch before the transaction runs and gets its results afterwards;
    // settle then gets the service's answer.
    StoredWrite entry(batch, kTable, categoryID, QStringLiteral("insert"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    const QVariantMap noArgs;
    // The post comes after the local commit, so the category is on this device whatever the
    // service answers.
    const QVariantMap answer = co_await KHTTP::postWithFiles(
        QStringLiteral("add_category"), row, noArgs, pickedFile(imageFile), webFiles(image));
    co_await entry.settle(answer, Pictures::Yes);
    // Success is judged only by the local insert's row id; the service's answer goes no further
    // than settle, and a row id of 0 or less reports the error text.
    const qint64 rowId = results.first().toLongLong();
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
                    {QStringLiteral("updatedAt"), nowText()}};
    const QVariantMap ids{{QStringLiteral("categoryID"), categoryID},
                          {QStringLiteral("storeID"), storeID}};
    QVariantMap stored = row;
    stored.insert(QStringLiteral("image"), orNull(image));
    // The stored row carries the ids and the image text; the posted form has neither, and the ids
    // go as the separate argument map.
    stored.insert(ids);
    // A category that only the service holds changes no row: still updated.
    DbBatch batch;
    // Bound in placeholder order: categoryID, then storeID.
    batch.update(kTable, stored, QStringLiteral("categoryID = ? AND storeID = ?"),
                 {categoryID, storeID});
    StoredWrite entry(batch, kTable, categoryID, QStringLiteral("update"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    // Deleted here (its delete queued or gone): nothing is stored or sent.
    if (results.first().toInt() == 0 && !entry.queued())
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"),
                               QStringLiteral("This category was deleted on this device")}};
    const QVariantMap answer = co_await KHTTP::postWithFiles(
        QStringLiteral("update_category"), row, ids, pickedFile(imageFile), webFiles(image));
    co_await entry.settle(answer, Pictures::Yes);
    // Once the local step passed, the status is true whatever the service answered.
    co_return QVariantMap{{QStringLiteral("status"), true},
                          {QStringLiteral("response"), QString()}};
}

QCoro::Task<int> CategoryModel::deleteDB(QString storeID, QString categoryID)
{
    // Only the local count is returned; whether the service accepted the delete goes no further.
    const DeleteOutcome outcome =
        co_await deleteRecord(kTable, QStringLiteral("delete_category"),
                              QStringLiteral("categoryID"), storeID, categoryID);
    co_return outcome.removed;
}

QVariantMap CategoryModel::restoreRow(const CategorySchema &c)
{
    return c.toMap();
}

namespace {
// A queued category as its local row holds it; its picture is base64 text or
// an address, told apart when it is sent.
CategorySchema replayCategory(const QVariantMap &row)
{
    CategorySchema category = CategorySchema::fromMap(row);
    // The url field is cleared; the replay forms below are built from image alone.
    category.url.reset();
    return category;
}
} // namespace

QCoro::Task<bool> CategoryModel::syncData(QString action, QString dataID)
{
    // The row is read first, so a queued insert or update whose row is gone counts as done, while
    // a delete goes ahead without it.
    const Rows rows = co_await syncSelectByID(dataID);
    const bool sent =
        co_await replayQueued<CategoryModel, CategorySchema>(action, dataID, rows, &replayCategory);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>> CategoryModel::syncSelectByID(QString categoryID)
{
    const QVariantList arguments{categoryID};
    // Looked up by categoryID alone, without storeID.
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM categories WHERE categoryID = ?"), arguments));
}

QCoro::Task<record_access::Sent> CategoryModel::syncInsert(CategorySchema category)
{
    QVariantMap form;
    // Absent fields are left out of the form instead of being sent empty.
    putPresent(form, QStringLiteral("categoryID"), category.categoryID);
    putPresent(form, QStringLiteral("category"), category.category);
    putPresent(form, QStringLiteral("storeID"), category.storeID);
    putPresent(form, QStringLiteral("employeeID"), category.employeeID);
    // The image text goes three ways: as a form field, in the image list given to
    // postWithStoredPictures, and to webFiles.
    putPresent(form, QStringLiteral("image"), category.image);
    putPresent(form, QStringLiteral("createdAt"), category.createdAt);
    const QVariantMap noArgs;
    const QList<QPair<QString, std::optional<QString>>> images{{kPart, category.image}};
    const QVariantMap result = co_await postWithStoredPictures(
        QStringLiteral("add_category"), form, noArgs, images, webFiles(category.image));
    co_return record_access::sentOf(result, u"Category");
}

QCoro::Task<record_access::Sent> CategoryModel::syncUpdate(CategorySchema category)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("category"), category.category);
    putPresent(form, QStringLiteral("image"), category.image);
    putPresent(form, QStringLiteral("updatedAt"), category.updatedAt);
    putPresent(form, QStringLiteral("employeeID"), category.employeeID);
    QVariantMap ids;
    // The ids go as the separate argument map, as updateDB sends them.
    putPresent(ids, QStringLiteral("categoryID"), category.categoryID);
    putPresent(ids, QStringLiteral("storeID"), category.storeID);
    const QList<QPair<QString, std::optional<QString>>> images{{kPart, category.image}};
    const QVariantMap result = co_await postWithStoredPictures(
        QStringLiteral("update_category"), form, ids, images, webFiles(category.image));
    co_return record_access::sentOf(result, u"Category");
}

QCoro::Task<bool> CategoryModel::syncDelete(QString storeID, QString categoryID)
{
    // The same two keys that deleteRecord sends for a live delete.
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("categoryID"), categoryID}};
    co_return co_await record_access::replayDelete(QStringLiteral("delete_category"), form,
                                                   QStringLiteral("Category"));
}
