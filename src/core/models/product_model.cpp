#include "models/product_model.h"

#include "helper/db_helper.h"
#include "helper/db_indexes.h"
#include "helper/khttp.h"
#include "helper/restore_marks.h"
#include "helper/stock_writes.h"
#include "helper/text_forms.h"
#include "models/record_access.h"

#include <QDebug>

#include <exception>

using namespace record_access;

namespace {

const QString kTable = QStringLiteral("products");
const QString kRestoredMeanwhile = QStringLiteral(
    "The products were restored from a backup meanwhile, so the product was not saved");

// Every column of the store's products with the name of their category.
const QString kWithCategory =
    QStringLiteral("SELECT products.*, categories.category FROM products "
                   "INNER JOIN categories ON products.categoryID = categories.categoryID ");

// Every product of a store.
const QString kAllPath = QStringLiteral("product/store/all");
const QString kAllSql = QStringLiteral("SELECT * FROM products WHERE storeID = ?");

// The service's rows when it answers with success, otherwise the local rows.
QCoro::Task<QList<QVariantMap>> productRows(QString path, QVariantList params, QString sql,
                                            QVariantList arguments)
{
    const Rows rows = co_await serviceOrLocal(path, params, sql, arguments);
    co_return rows.value_or(QList<QVariantMap>());
}

// The local read of listed products; none without identifiers.
QCoro::Task<QList<QVariantMap>> localByIds(QString storeID, QStringList ids)
{
    if (ids.isEmpty())
        co_return QList<QVariantMap>{};
    QStringList conditions;
    QVariantList arguments;
    for (const QString &id : ids) {
        conditions.append(QStringLiteral("productID = ?"));
        arguments.append(id);
    }
    arguments.append(storeID);
    const QString sql = QStringLiteral("SELECT * FROM products WHERE (%1) AND storeID = ?")
                            .arg(conditions.join(QLatin1String(" OR ")));
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(sql, arguments);
    co_return rows;
}

// The files that the user picked in the edit form, as multipart parts.
QList<QPair<QString, QString>> pickedFiles(const ProductSchema &p)
{
    QList<QPair<QString, QString>> files;
    const QList<QPair<QString, std::optional<QString>>> picked{
        {QStringLiteral("imageFile"), p.imageFile},
        {QStringLiteral("imageFileTwo"), p.imageFileTwo},
        {QStringLiteral("imageFileThree"), p.imageFileThree},
        {QStringLiteral("imageFileFour"), p.imageFileFour}};
    for (const auto &[part, file] : picked) {
        if (file && !file->isEmpty())
            files.append({part, *file});
    }
    return files;
}

// The stored image texts, each for the file part it becomes in a replay.
QList<QPair<QString, std::optional<QString>>> imageTexts(const ProductSchema &p)
{
    return {{QStringLiteral("imageFile"), p.image},
            {QStringLiteral("imageFileTwo"), p.imageTwo},
            {QStringLiteral("imageFileThree"), p.imageThree},
            {QStringLiteral("imageFileFour"), p.imageFour}};
}

// The image columns of a local write; an absent picture is stored as none.
void putImageColumns(QVariantMap &row, const ProductSchema &p)
{
    const auto value = [](const std::optional<QString> &text) {
        return text ? QVariant(*text) : QVariant();
    };
    row.insert(QStringLiteral("image"), value(p.image));
    row.insert(QStringLiteral("imageTwo"), value(p.imageTwo));
    row.insert(QStringLiteral("imageThree"), value(p.imageThree));
    row.insert(QStringLiteral("imageFour"), value(p.imageFour));
}

// The fields that every write shares, after the identifiers. `zeroDefaults`:
// money and stock that are absent go as "0" (inserts).
void putProductFields(QVariantMap &row, const ProductSchema &p, bool zeroDefaults)
{
    putPresent(row, QStringLiteral("productName"), p.productName);
    const auto money = [&](const std::optional<QString> &v) {
        return zeroDefaults ? std::optional<QString>(numberOrZero(v)) : v;
    };
    putPresent(row, QStringLiteral("costPrice"), money(p.costPrice));
    putPresent(row, QStringLiteral("sellingPrice"), money(p.sellingPrice));
    putPresent(row, QStringLiteral("tax"), money(p.tax));
    putPresent(row, QStringLiteral("categoryID"), p.categoryID);
    putPresent(row, QStringLiteral("description"), p.description);
    putPresent(row, QStringLiteral("alertQuantity"), p.alertQuantity);
    putPresent(row, QStringLiteral("employeeID"), p.employeeID);
    // The stock on hand at the time of the write is also the old stock.
    const std::optional<QString> itemsLeft = money(p.itemsLeft);
    putPresent(row, QStringLiteral("itemsLeft"), itemsLeft);
    putPresent(row, QStringLiteral("oldItemsLeft"), itemsLeft);
    putPresent(row, QStringLiteral("unit"), p.unit);
    row.insert(QStringLiteral("itemsSelected"), QStringLiteral("0"));
    putPresent(row, QStringLiteral("expiryDate"), p.expiryDate);
}

QVariantMap identifiers(const ProductSchema &p)
{
    QVariantMap ids;
    putPresent(ids, QStringLiteral("productID"), p.productID);
    putPresent(ids, QStringLiteral("storeID"), p.storeID);
    return ids;
}

struct LocalQuery
{
    QString sql;
    QVariantList arguments;
};

// The store's products whose name holds the text (`pattern`, its LIKE form),
// in table order. The trigram index narrows the rows down to a few candidates;
// LIKE then decides, so that both paths give exactly the same rows. A text
// shorter than a trigram scans the small name index instead.
LocalQuery localNameSearch(const QString &storeID, const QString &text, const QString &pattern)
{
    const std::optional<QString> trigrams = db_schema::trigramQuery(text);
    if (!trigrams)
        return {QStringLiteral("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM products "
                               "WHERE storeID = ? AND productName LIKE ? ESCAPE '\\') "
                               "ORDER BY rowid"),
                {storeID, pattern}};
    // "+storeID": the rows come by rowid from the index's candidates, never
    // by a scan of the store's index.
    return {QStringLiteral("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM %1 "
                           "WHERE %1 MATCH ?) AND +storeID = ? AND productName LIKE ? ESCAPE '\\' "
                           "ORDER BY rowid")
                .arg(QLatin1String(db_schema::kProductNameTrigrams)),
            {*trigrams, storeID, pattern}};
}

// The product's stored count; none when the device holds no such row or
// no count.
QCoro::Task<std::optional<QString>> storedCount(QString productID, QString storeID)
{
    const QVariantList arguments{productID, storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT itemsLeft FROM products WHERE productID = ? AND storeID = ?"),
        arguments);
    if (rows.isEmpty() || rows.first().value(QStringLiteral("itemsLeft")).isNull())
        co_return std::nullopt;
    co_return textform::of(rows.first().value(QStringLiteral("itemsLeft")));
}

} // namespace

QCoro::Task<QList<QVariantMap>> ProductModel::selectDB(QString storeID)
{
    const QVariantList arguments{storeID};
    const QList<QVariantMap> rows =
        co_await productRows(kAllPath, QVariantList(), kAllSql, arguments);
    co_return rows;
}

QCoro::Task<record_access::TableSource> ProductModel::selectSource(QString storeID)
{
    const QVariantList arguments{storeID};
    const TableSource source =
        co_await serviceOrLocalSource(kAllPath, QVariantList(), kAllSql, arguments);
    co_return source;
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectByProductID(QString productID, QString storeID)
{
    const QVariantList params{productID};
    const QVariantList arguments{storeID, productID};
    const Rows rows = co_await serviceOrLocalRecord(
        QStringLiteral("product"), params,
        QStringLiteral("SELECT * FROM products WHERE storeID = ? AND productID = ?"), arguments);
    co_return rows.value_or(QList<QVariantMap>());
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectByCategoryDB(QString storeID,
                                                                 QString categoryID)
{
    const QVariantList params{categoryID, 0};
    const QVariantList arguments{storeID, categoryID, 0, kPageSize};
    const QList<QVariantMap> rows = co_await productRows(
        QStringLiteral("product/category"), params,
        kWithCategory +
            QStringLiteral("WHERE products.storeID = ? AND products.categoryID = ? LIMIT ?, ?"),
        arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>>
ProductModel::selectByCategoryByLimit(QString storeID, QString categoryID, int offset)
{
    const QVariantList params{categoryID, offset};
    const QVariantList arguments{storeID, categoryID, offset, kPageSize};
    const QList<QVariantMap> rows = co_await productRows(
        QStringLiteral("product/category"), params,
        QStringLiteral("SELECT * FROM products WHERE storeID = ? AND categoryID = ? LIMIT ?, ?"),
        arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::fetchOneCategoryProduct(QString storeID,
                                                                      QString categoryID)
{
    const QVariantList params{categoryID, QStringLiteral("one")};
    const QVariantList arguments{storeID, categoryID, 1};
    const QList<QVariantMap> rows = co_await productRows(
        QStringLiteral("product/category"), params,
        QStringLiteral("SELECT * FROM products WHERE storeID = ? AND categoryID = ? LIMIT ?"),
        arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::fetchOneLocalCategoryProduct(QString storeID,
                                                                           QString categoryID)
{
    const QVariantList arguments{storeID, categoryID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM products WHERE storeID = ? AND categoryID = ? LIMIT 1"),
        arguments);
    co_return rows;
}

QCoro::Task<std::optional<qint64>> ProductModel::getProductCount(QString storeID)
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("product/count"));
    if (KHTTP::isSuccess(result)) {
        const QVariant data = result.value(QStringLiteral("data"));
        bool ok = false;
        const qint64 count = data.toLongLong(&ok);
        if (ok && data.typeId() != QMetaType::Bool)
            co_return count;
        co_return std::nullopt;
    }
    const QVariantList arguments{storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS count FROM products WHERE storeID = ?"), arguments);
    if (rows.isEmpty())
        co_return 0;
    co_return textform::toInt(rows.first().value(QStringLiteral("count")));
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectWhereInDB(QString storeID, QString ids)
{
    const QStringList list = splitIds(ids);
    const QVariantList params{list.isEmpty() ? ids : list.join(QStringLiteral("___"))};
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("product/ids"), params);
    if (const Rows rows = KHTTP::isSuccess(result) ? dataList(result) : std::nullopt)
        co_return *rows;
    const QList<QVariantMap> rows = co_await localByIds(storeID, list);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::fetchByIDsLocal(QString storeID, QString ids)
{
    QList<QVariantMap> rows;
    try {
        rows = co_await localByIds(storeID, splitIds(ids));
    } catch (const std::exception &e) {
        qDebug() << "local product read failed:" << e.what();
        rows.clear();
    }
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::searchProductByName(QString storeID, QString text)
{
    const TableSource source = co_await searchSourceByName(storeID, text);
    if (source.serviceRows)
        co_return *source.serviceRows;
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(source.sql, source.arguments);
    co_return rows;
}

QCoro::Task<record_access::TableSource> ProductModel::searchSourceByName(QString storeID,
                                                                         QString text)
{
    // A text no name can hold finds nothing, and is not sent either.
    const std::optional<QString> pattern = containsPattern(text);
    if (!pattern)
        co_return TableSource{QList<QVariantMap>(), {}, {}};
    const QVariantList params{text};
    const LocalQuery local = localNameSearch(storeID, text, *pattern);
    const TableSource source = co_await serviceOrLocalSource(QStringLiteral("product/name"), params,
                                                             local.sql, local.arguments);
    co_return source;
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectExpiryProducts(QString storeID, QString date)
{
    // An empty expiry date means the product does not expire. The stock
    // expression is the one the stock index is built on; missing numbers count as 0.
    const QVariantList params{date};
    const QVariantList arguments{storeID, date};
    const QList<QVariantMap> rows = co_await productRows(
        QStringLiteral("product/expired"), params,
        kWithCategory +
            QStringLiteral(
                "WHERE products.storeID = ? AND ((products.expiryDate > '' AND "
                "products.expiryDate < ?) OR "
                "COALESCE(products.itemsLeft, 0) - COALESCE(products.alertQuantity, 0) <= 0)"),
        arguments);
    co_return rows;
}

QCoro::Task<QVariantMap> ProductModel::insertDB(ProductSchema product)
{
    QVariantMap row = identifiers(product);
    putProductFields(row, product, true);
    // A new product has no barcode yet; the form sets it on a later edit.
    row.insert(QStringLiteral("barcode"), QStringLiteral(""));
    row.insert(QStringLiteral("createdAt"), nowText());

    QVariantMap stored = row;
    putImageColumns(stored, product);
    DbBatch batch;
    batch.insert(kTable, stored);
    StoredWrite entry(batch, kTable, product.productID.value_or(QString()),
                      QStringLiteral("insert"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    entry.stored(results);
    const QVariantMap noArgs;
    const QVariantMap answer = co_await KHTTP::postWithFiles(QStringLiteral("product/add"), row,
                                                             noArgs, pickedFiles(product));
    co_await entry.settle(answer, Pictures::Yes);
    const qint64 rowId = results.first().toLongLong();
    if (rowId > 0)
        co_return QVariantMap{{QStringLiteral("status"), true},
                              {QStringLiteral("response"), QString()}};
    co_return QVariantMap{
        {QStringLiteral("status"), false},
        {QStringLiteral("response"), QStringLiteral("An error occured while adding product")}};
}

QCoro::Task<QVariantMap> ProductModel::updateDB(ProductSchema product, QString source,
                                                std::optional<quint64> readAt, bool storedPictures)
{
    Q_UNUSED(source);
    stock_writes::StockWrite stock({product.productID.value_or(QString())},
                                   product.storeID.value_or(QString()));
    QList<restore_marks::Check> checks;
    if (readAt) {
        // A stale record is not sent either; a running restore may yet store
        // nothing, and then the record is sound.
        if (DBHelper::restoreRunning())
            co_await DBHelper::restoreEnded();
        checks.append({kTable, *readAt, kRestoredMeanwhile});
        restore_marks::check(checks.first());
    }
    const QString productID = product.productID.value_or(QString());
    const QString storeID = product.storeID.value_or(QString());
    QVariantMap row;
    putProductFields(row, product, false);
    putPresent(row, QStringLiteral("barcode"), product.barcode);
    row.insert(QStringLiteral("updatedAt"), nowText());

    // Stored with its queue entry first, then sent. The stored count is left
    // alone: only the stock moves (a sale, a purchase, their deletions)
    // change it, each by its own quantity; a count read before would undo a
    // move stored meanwhile.
    QVariantMap local = row;
    putImageColumns(local, product);
    local.remove(QStringLiteral("itemsLeft"));
    local.remove(QStringLiteral("oldItemsLeft"));
    DbBatch batch;
    batch.update(kTable, local, QStringLiteral("productID = ? AND storeID = ?"),
                 {productID, storeID});
    StoredWrite entry(batch, kTable, productID, QStringLiteral("update"));
    const QVariantList results = co_await restore_marks::transaction(batch, checks);
    entry.stored(results);
    const int changed = results.first().toInt();
    // Deleted here (its delete queued or gone): the edit is neither stored nor
    // sent, and the delete stands.
    if (changed == 0 && !entry.queued()) {
        co_await stock.end();
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), ProductModel::kDeletedHere}};
    }
    // The count goes as the device holds it once this write is stored (after
    // a restore that ran meanwhile too): one the caller read before (an open
    // form's, the till's) may miss a move stored since, and a move stored
    // while the request is out makes the product go again once the writes
    // have ended (StockWrite). The caller's records take it, not their own.
    const quint64 countAt = restore_marks::of(kTable);
    const std::optional<QString> held = co_await storedCount(productID, storeID);
    if (product.itemsLeft && held) {
        row.insert(QStringLiteral("itemsLeft"), *held);
        row.insert(QStringLiteral("oldItemsLeft"), *held);
    }
    const QVariantMap ids = identifiers(product);
    QVariantMap result;
    if (storedPictures)
        result = co_await postWithStoredPictures(QStringLiteral("update_product"), row, ids,
                                                 imageTexts(product));
    else
        result = co_await KHTTP::postWithFiles(QStringLiteral("update_product"), row, ids,
                                               pickedFiles(product));
    const bool delivered = co_await entry.settle(result, Pictures::Yes);
    // A restore that stored the products while the request was out may hold
    // another count than the one sent: the product goes again.
    if (restore_marks::of(kTable) != countAt)
        stock.overtaken();
    co_await stock.end();
    QVariantMap answer{
        {QStringLiteral("status"), true},
        {QStringLiteral("imageName"),
         delivered ? result.value(QStringLiteral("imageName")).toString() : QString()},
        {QStringLiteral("response"), QString()}};
    if (held)
        answer.insert(QStringLiteral("itemsLeft"), *held);
    co_return answer;
}

QCoro::Task<bool> ProductModel::deleteDB(QString storeID, QString productID)
{
    const DeleteOutcome outcome = co_await deleteRecord(
        kTable, QStringLiteral("product/delete"), QStringLiteral("productID"), storeID, productID);
    co_return outcome.removed > 0 || outcome.accepted;
}

namespace {
// A queued product as its local row holds it, with both stock fields at the
// stock on hand.
ProductSchema replayProduct(const QVariantMap &row)
{
    ProductSchema product = ProductSchema::fromMap(row);
    product.oldItemsLeft = product.itemsLeft;
    product.url = false;
    return product;
}
} // namespace

QCoro::Task<bool> ProductModel::syncData(QString action, QString dataID)
{
    const Rows rows = co_await syncSelectByProductID(dataID);
    const bool sent =
        co_await replayQueued<ProductModel, ProductSchema>(action, dataID, rows, &replayProduct);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>>
ProductModel::syncSelectByProductID(QString productID)
{
    const QVariantList arguments{productID};
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM products WHERE productID = ?"), arguments));
}

QCoro::Task<record_access::Sent> ProductModel::syncInsert(ProductSchema product)
{
    QVariantMap form = identifiers(product);
    putProductFields(form, product, true);
    putPresent(form, QStringLiteral("barcode"), product.barcode);
    putPresent(form, QStringLiteral("createdAt"), product.createdAt);
    const QVariantMap noArgs;
    const QVariantMap result = co_await postWithStoredPictures(QStringLiteral("add_product"), form,
                                                               noArgs, imageTexts(product));
    co_return record_access::sentOf(result, u"Product");
}

QCoro::Task<record_access::Sent> ProductModel::syncUpdate(ProductSchema product)
{
    QVariantMap form;
    putProductFields(form, product, false);
    putPresent(form, QStringLiteral("barcode"), product.barcode);
    putPresent(form, QStringLiteral("image"), product.image);
    putPresent(form, QStringLiteral("imageTwo"), product.imageTwo);
    putPresent(form, QStringLiteral("imageThree"), product.imageThree);
    putPresent(form, QStringLiteral("imageFour"), product.imageFour);
    putPresent(form, QStringLiteral("updatedAt"), product.updatedAt);
    const QVariantMap result = co_await postWithStoredPictures(
        QStringLiteral("update_product"), form, identifiers(product), imageTexts(product));
    co_return record_access::sentOf(result, u"Product");
}

QCoro::Task<bool> ProductModel::syncDelete(QString storeID, QString productID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("productID"), productID}};
    co_return co_await record_access::replayDelete(QStringLiteral("product/delete"), form,
                                                   QStringLiteral("Product"));
}
