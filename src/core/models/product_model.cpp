#include "models/product_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/text_forms.h"
#include "models/catalogue_support.h"

#include <QDebug>

#include <exception>

using catalogue::numberOrZero;
using catalogue::putPresent;

namespace {

const QString kTable = QStringLiteral("products");

// Every column of the store's products with the name of their category.
const QString kWithCategory =
    QStringLiteral("SELECT products.*, categories.category FROM products "
                   "INNER JOIN categories ON products.categoryID = categories.categoryID ");

// The service's rows when it answers with success, otherwise the local rows.
QCoro::Task<QList<QVariantMap>> serviceOrLocal(QString path, QVariantList params, QString sql,
                                               QVariantList arguments)
{
    const QVariantMap result = co_await KHTTP::getData(path, params);
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result);
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(sql, arguments);
    co_return rows;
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

QCoro::Task<> queueUnlessImageRefusal(QVariantMap result, QString productID, QString action)
{
    if (KHTTP::isSuccess(result) || catalogue::messageMentionsImage(result))
        co_return;
    co_await func_helper::setSync(kTable, productID, action);
}

} // namespace

QCoro::Task<QList<QVariantMap>> ProductModel::selectDB(QString storeID)
{
    const QVariantList arguments{storeID};
    const QList<QVariantMap> rows = co_await serviceOrLocal(
        QStringLiteral("product/store/all"), QVariantList(),
        QStringLiteral("SELECT * FROM products WHERE storeID = ?"), arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectByProductID(QString productID, QString storeID)
{
    const QVariantList params{productID};
    const QVariantList arguments{storeID, productID};
    const QList<QVariantMap> rows = co_await serviceOrLocal(
        QStringLiteral("product"), params,
        QStringLiteral("SELECT * FROM products WHERE storeID = ? AND productID = ?"), arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectByCategoryDB(QString storeID,
                                                                 QString categoryID)
{
    const QVariantList params{categoryID, 0};
    const QVariantList arguments{storeID, categoryID, 0, kPageSize};
    const QList<QVariantMap> rows = co_await serviceOrLocal(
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
    const QList<QVariantMap> rows = co_await serviceOrLocal(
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
    const QList<QVariantMap> rows = co_await serviceOrLocal(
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
    const QStringList list = catalogue::splitIds(ids);
    const QVariantList params{list.isEmpty() ? ids : list.join(QStringLiteral("___"))};
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("product/ids"), params);
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result);
    const QList<QVariantMap> rows = co_await localByIds(storeID, list);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::fetchByIDsLocal(QString storeID, QString ids)
{
    QList<QVariantMap> rows;
    try {
        rows = co_await localByIds(storeID, catalogue::splitIds(ids));
    } catch (const std::exception &e) {
        qDebug() << "local product read failed:" << e.what();
        rows.clear();
    }
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::searchProductByName(QString storeID, QString text)
{
    // The names are matched in the small name index; only the rows found are read.
    const QVariantList params{text};
    const QVariantList arguments{storeID, catalogue::containsPattern(text)};
    const QList<QVariantMap> rows = co_await serviceOrLocal(
        QStringLiteral("product/name"), params,
        QStringLiteral("SELECT * FROM products WHERE rowid IN (SELECT rowid FROM products "
                       "WHERE storeID = ? AND productName LIKE ? ESCAPE '\\')"),
        arguments);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> ProductModel::selectExpiryProducts(QString storeID, QString date)
{
    // An empty expiry date means the product does not expire. The stock
    // expression is the one the stock index is built on; missing numbers count as 0.
    const QVariantList params{date};
    const QVariantList arguments{storeID, date};
    const QList<QVariantMap> rows = co_await serviceOrLocal(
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
    row.insert(QStringLiteral("createdAt"), catalogue::nowText());

    const QVariantMap noArgs;
    const QVariantMap result = co_await KHTTP::postWithFiles(QStringLiteral("product/add"), row,
                                                             noArgs, pickedFiles(product));
    putImageColumns(row, product);
    co_await queueUnlessImageRefusal(result, product.productID.value_or(QString()),
                                     QStringLiteral("insert"));
    const qint64 rowId = co_await DBHelper::insert(kTable, row);
    if (rowId > 0)
        co_return QVariantMap{{QStringLiteral("status"), true},
                              {QStringLiteral("response"), QString()}};
    co_return QVariantMap{
        {QStringLiteral("status"), false},
        {QStringLiteral("response"), QStringLiteral("An error occured while adding product")}};
}

QCoro::Task<QVariantMap> ProductModel::updateDB(ProductSchema product, QString source)
{
    Q_UNUSED(source);
    QVariantMap row;
    putProductFields(row, product, false);
    putPresent(row, QStringLiteral("barcode"), product.barcode);
    row.insert(QStringLiteral("updatedAt"), catalogue::nowText());

    const QVariantMap ids = identifiers(product);
    const QVariantMap result = co_await KHTTP::postWithFiles(QStringLiteral("update_product"), row,
                                                             ids, pickedFiles(product));
    putImageColumns(row, product);
    co_await queueUnlessImageRefusal(result, product.productID.value_or(QString()),
                                     QStringLiteral("update"));
    const QVariantList where{product.productID.value_or(QString()),
                             product.storeID.value_or(QString())};
    const int changed = co_await DBHelper::update(
        kTable, row, QStringLiteral("productID = ? AND storeID = ?"), where);
    const bool status = changed >= 0;
    const bool delivered = status && KHTTP::isSuccess(result);
    co_return QVariantMap{
        {QStringLiteral("status"), status},
        {QStringLiteral("imageName"),
         delivered ? result.value(QStringLiteral("imageName")).toString() : QString()},
        {QStringLiteral("response"),
         status ? QString() : QStringLiteral("An error occured while updating product")}};
}

QCoro::Task<bool> ProductModel::deleteDB(QString storeID, QString productID)
{
    const catalogue::DeleteOutcome outcome = co_await catalogue::deleteRecord(
        kTable, QStringLiteral("product/delete"), QStringLiteral("productID"), storeID, productID);
    co_return outcome.removed > 0 || outcome.accepted;
}

QCoro::Task<QVariantList> ProductModel::restoreDB(QList<ProductSchema> products)
{
    const auto value = [](const std::optional<QString> &text) {
        return text ? QVariant(*text) : QVariant();
    };
    DbBatch batch;
    batch.delete_(kTable);
    for (const ProductSchema &p : products) {
        QVariantMap row;
        row.insert(QStringLiteral("productID"), value(p.productID));
        row.insert(QStringLiteral("storeID"), value(p.storeID));
        row.insert(QStringLiteral("productName"), value(p.productName));
        row.insert(QStringLiteral("costPrice"), value(p.costPrice));
        row.insert(QStringLiteral("sellingPrice"), value(p.sellingPrice));
        row.insert(QStringLiteral("tax"), value(p.tax));
        row.insert(QStringLiteral("categoryID"), value(p.categoryID));
        row.insert(QStringLiteral("description"), value(p.description));
        row.insert(QStringLiteral("alertQuantity"), value(p.alertQuantity));
        row.insert(QStringLiteral("barcode"), value(p.barcode));
        putImageColumns(row, p);
        row.insert(QStringLiteral("employeeID"), value(p.employeeID));
        row.insert(QStringLiteral("itemsLeft"), value(p.itemsLeft));
        row.insert(QStringLiteral("oldItemsLeft"), value(p.itemsLeft));
        row.insert(QStringLiteral("unit"), value(p.unit));
        row.insert(QStringLiteral("itemsSelected"), value(p.itemsSelected));
        row.insert(QStringLiteral("expiryDate"), value(p.expiryDate));
        row.insert(QStringLiteral("createdAt"), value(p.createdAt));
        row.insert(QStringLiteral("updatedAt"), value(p.updatedAt));
        batch.insert(kTable, row);
    }
    // One transaction: a row that fails leaves the table as it was.
    co_await DBHelper::transaction(batch);
    co_return QVariantList{};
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
    const std::optional<QList<QVariantMap>> rows = co_await syncSelectByProductID(dataID);
    const bool sent = co_await catalogue::replayQueued<ProductModel, ProductSchema>(action, dataID, rows,
                                                                       &replayProduct);
    co_return sent;
}

QCoro::Task<std::optional<QList<QVariantMap>>>
ProductModel::syncSelectByProductID(QString productID)
{
    const QVariantList arguments{productID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM products WHERE productID = ?"), arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<bool> ProductModel::syncInsert(ProductSchema product)
{
    QVariantMap form = identifiers(product);
    putProductFields(form, product, true);
    putPresent(form, QStringLiteral("barcode"), product.barcode);
    putPresent(form, QStringLiteral("createdAt"), product.createdAt);
    const QVariantMap noArgs;
    const QVariantMap result = co_await catalogue::postWithImageTexts(
        QStringLiteral("add_product"), form, noArgs, imageTexts(product));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> ProductModel::syncUpdate(ProductSchema product)
{
    QVariantMap form;
    putProductFields(form, product, false);
    putPresent(form, QStringLiteral("barcode"), product.barcode);
    putPresent(form, QStringLiteral("image"), product.image);
    putPresent(form, QStringLiteral("imageTwo"), product.imageTwo);
    putPresent(form, QStringLiteral("imageThree"), product.imageThree);
    putPresent(form, QStringLiteral("imageFour"), product.imageFour);
    putPresent(form, QStringLiteral("updatedAt"), product.updatedAt);
    const QVariantMap result = co_await catalogue::postWithImageTexts(
        QStringLiteral("update_product"), form, identifiers(product), imageTexts(product));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> ProductModel::syncDelete(QString storeID, QString productID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("productID"), productID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("product/delete"), form);
    co_return KHTTP::isSuccess(result);
}
