/*
 * Loads and changes stock purchases for one store through PurchaseModel, turning the rows it
 * answers into shared PurchaseProductSchema headers. fetchPurchases, fetchCachePurchases and
 * fetchByLimit fill the one cached list, m_purchases. Each of those except fetchCachePurchases
 * takes a session guard before its first wait, so an answer that arrives after a sign-out leaves
 * that list alone. The other reads hand back fresh lists and keep nothing. A delete runs two stock
 * checks before anything is sent, and a success bumps the sales revision that the statistics
 * caches compare against.
 */
#include "controllers/purchase_provider.h"

#include "controllers/session_guard.h"
#include "helper/sales_revision.h"

#include "controllers/product_provider.h"
#include "helper/errors.h"
#include "helper/text_forms.h"
#include "helper/uuid.h"
#include "models/purchase_model.h"
#include "schema/record_map.h"

#include <QHash>
#include <QStringList>

namespace {

// Each row becomes one shared header built by PurchaseModel::headerRecord with the store's ID; the
// list is reserved to the row count first.
PurchaseList headers(const QList<QVariantMap> &rows, const QString &storeID)
{
    PurchaseList list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list.append(
            std::make_shared<PurchaseProductSchema>(PurchaseModel::headerRecord(row, storeID)));
    return list;
}

// A summed amount must be text: anything else fails as the number rules do.
Money amountOf(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    // A number stored as a double (12.5 rather than "12.5") is rejected here instead of being
    // summed through floating point.
    if (value.typeId() != QMetaType::QString)
        throw FormatError(QStringLiteral("%1 is not text").arg(key));
    return textform::decimalText(value.toString());
}

} // namespace

void PurchaseProvider::clearSession()
{
    // Only the cached headers go; nothing is sent to the service.
    m_purchases.clear();
}

QCoro::Task<PurchaseList> PurchaseProvider::fetchPurchases(QString storeID)
{
    // Taken before the wait, so a sign-out during the query makes the guard false when the query
    // resumes.
    const session_guard::Guard session = session_guard::take(this);
    const PurchaseModel::MaybeRows rows = co_await PurchaseModel::selectDB(storeID);
    // After a sign-out or when no rows came back, the cached list stays exactly as it was and the
    // caller gets an empty list.
    if (!session || !rows)
        co_return PurchaseList{};
    m_purchases = headers(*rows, storeID);
    notifyListeners();
    co_return PurchaseList(m_purchases); // a copy: co_return moves from what it names
}

QCoro::Task<PurchaseList> PurchaseProvider::fetchCachePurchases(QString storeID)
{
    // Only an empty list triggers a load, so a store with no purchases is queried again on every
    // call.
    if (!m_purchases.isEmpty())
        co_return PurchaseList(m_purchases);
    co_return co_await fetchPurchases(storeID);
}

QCoro::Task<PurchaseList> PurchaseProvider::fetchByLimit(QString storeID, int offset)
{
    const session_guard::Guard session = session_guard::take(this);
    const PurchaseModel::MaybeRows rows = co_await PurchaseModel::selectByLimit(storeID, offset);
    // After a sign-out, nothing is appended and the old session's list is not handed out.
    if (!session)
        co_return PurchaseList{};
    // A page that failed leaves the list as it was and still answers it; pages are appended in the
    // order their calls resume, whatever their offset.
    if (rows)
        m_purchases.append(headers(*rows, storeID));
    co_return PurchaseList(m_purchases);
}

QCoro::Task<PurchaseList> PurchaseProvider::search(QString storeID, QString text)
{
    // No guard here: the result only goes back to the caller and never into m_purchases.
    const PurchaseModel::MaybeRows rows = co_await PurchaseModel::searchPurchase(storeID, text);
    co_return rows ? headers(*rows, storeID) : PurchaseList{};
}

QCoro::Task<QList<PurchaseProductSchema>> PurchaseProvider::fetchPurchaseProducts(QString storeID,
                                                                                  QString genID)
{
    const PurchaseModel::MaybeRows rows =
        co_await PurchaseModel::selectPurchasedProductDB(storeID, genID);
    QList<PurchaseProductSchema> lines;
    // A failed query and a purchase with no lines both yield an empty list.
    for (const QVariantMap &row : rows.value_or(PurchaseModel::Rows{}))
        lines.append(PurchaseModel::lineRecord(row));
    co_return lines;
}

QCoro::Task<QList<QVariantMap>> PurchaseProvider::selectPurchaseInterval(QString storeID,
                                                                         QString from, QString to)
{
    co_return co_await PurchaseModel::selectPurchaseInterval(storeID, from, to);
}

QCoro::Task<QVariantMap> PurchaseProvider::selectPurchaseSummaryInterval(QString storeID,
                                                                         QString from, QString to)
{
    const QList<QVariantMap> rows =
        co_await PurchaseModel::selectPurchaseAmountsInterval(storeID, from, to);
    Money total;
    Money due;
    for (const QVariantMap &row : rows) {
        // Each row may stand for n equal headers, and a row without "n" counts once. With due
        // "2.5" and n 3, due grows by 7.5.
        const qint64 headers = row.value(QStringLiteral("n"), 1).toLongLong();
        due += amountOf(row, QStringLiteral("due")) * headers;
        total += amountOf(row, QStringLiteral("total")) * headers;
    }
    // As exact text: a double holds no more than every other fils near the
    // top of money's range.
    co_return QVariantMap{{QStringLiteral("total"), total.text()},
                          {QStringLiteral("due"), due.text()}};
}

QCoro::Task<int> PurchaseProvider::insert(QString storeID, QString employeeID, QString supplierID,
                                          QString invoiceID, QString date,
                                          QList<PurchaseProductSchema> lines, QString fileText,
                                          std::optional<QString> imageFile, QString note)
{
    const QString genID = UUID::getID();
    // The lines are checked and totalled before insertDB, so bad number text throws before
    // anything is stored.
    const PurchaseModel::Totals totals = PurchaseModel::checkLines(lines);
    co_await PurchaseModel::insertDB(storeID, employeeID, supplierID, genID, invoiceID, date, lines,
                                     fileText, imageFile, note, totals.total, totals.amountPaid);
    // Answers 1 once insertDB has finished; insertDB's own result is not looked at.
    co_return 1;
}

QCoro::Task<QVariantMap> PurchaseProvider::update(QString storeID, QString employeeID,
                                                  QString purchaseID, QString genID,
                                                  QString invoiceID, std::optional<QString> total,
                                                  QString due, QString note, QString supplierID,
                                                  QString date, std::optional<QString> fileText,
                                                  std::optional<QString> imageFile)
{
    co_return co_await PurchaseModel::updateDB(storeID, employeeID, purchaseID, genID, invoiceID,
                                               total, due, note, supplierID, date, fileText,
                                               imageFile);
}

QCoro::Task<bool> PurchaseProvider::checkBeforeDelete(QString storeID, QString genID)
{
    const QList<PurchaseProductSchema> lines = co_await fetchPurchaseProducts(storeID, genID);
    // No lines, or no answer from the service, means there is no stock to give back, so the delete
    // may go on.
    if (lines.isEmpty())
        co_return true;
    QHash<QString, qint64> bought;
    QStringList ids;
    for (const PurchaseProductSchema &line : lines) {
        // A line without a product ID is counted under the empty ID.
        const QString productID = line.productID.value_or(QString());
        // ids lists each product once, in the order it first appears.
        if (!bought.contains(productID))
            ids.append(productID);
        // Lines of one product are summed. With A×3, A×2 and B×1, bought becomes {A: 5, B: 1} and
        // ids is "A, B".
        bought[productID] += textform::wholeText(line.quantity);
    }
    // This is a ProductProvider made just for the lookup, not one taken from the registry.
    ProductProvider products;
    const ProductList found =
        co_await products.selectWhereIn(storeID, ids.join(QStringLiteral(", ")));
    for (const ProductPtr &product : found) {
        const QString productID = product->productID.value_or(QString());
        if (!bought.contains(productID))
            continue;
        // take removes the entry, so a product answered twice is compared only once. If A has 4
        // items left and 5 were bought, the purchase cannot be undone.
        if (textform::wholeText(product->itemsLeft) < bought.take(productID))
            co_return false;
    }
    // Products that were not found, or whose counts cover what was bought, let the delete go on.
    co_return true;
}

QCoro::Task<bool> PurchaseProvider::delete_(QString storeID, QString genID)
{
    const session_guard::Guard session = session_guard::take(this);
    // The stock is checked here first, then as the service counts it (sales
    // made on other devices), before the service is asked to delete anything.
    if (!(co_await PurchaseModel::localStockCovers(storeID, genID)))
        co_return false;
    if (!(co_await checkBeforeDelete(storeID, genID)))
        co_return false;
    const bool deleted = co_await PurchaseModel::deleteDB(storeID, genID);
    // The revision is bumped even after a sign-out, because the stored data did change and the
    // statistics caches must see it.
    if (deleted)
        sales_revision::bump();
    // Listeners are told only while the session that started the delete is still current.
    if (deleted && session)
        notifyListeners();
    co_return deleted;
}
