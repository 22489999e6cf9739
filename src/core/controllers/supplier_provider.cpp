/*
 * Loads the store's suppliers and keeps them in two shared lists. fetchSuppliers fills both with
 * one and the same list object, so the working list and the load cache stay one until clearSession
 * gives each its own fresh empty list. fetchCacheSuppliers and getSupplierCount load only while
 * the working list is empty; getSupplier and search never load. insert and update write through
 * SupplierModel, then reload: the cache is emptied so that the next load really reads, and
 * listeners are told. delete_ refuses a supplier that any purchase names.
 */
#include "controllers/supplier_provider.h"

#include "controllers/session_guard.h"
#include "models/purchase_model.h"
#include "models/supplier_model.h"

#include "helper/db_helper.h"

SupplierProvider::SupplierProvider(QObject *parent)
    : ChangeNotifier(parent)
    , m_suppliers(std::make_shared<SupplierList>())
    , m_cachedSuppliers(std::make_shared<SupplierList>())
{
}

void SupplierProvider::clearSession()
{
    m_suppliers = std::make_shared<SupplierList>();
    m_cachedSuppliers = std::make_shared<SupplierList>();
}

QCoro::Task<SupplierList> SupplierProvider::fetchSuppliers(QString storeID)
{
    // A non-empty cache is served as a copy. An empty one, whether nothing was ever stored or
    // reload emptied it, always reads again.
    if (!m_cachedSuppliers->isEmpty())
        co_return SupplierList(*m_cachedSuppliers);
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<QList<QVariantMap>> rows = co_await SupplierModel::selectDB(storeID);
    // A session that ended during the read, a failed read or no rows at all leave both lists as
    // they were and answer an empty list.
    if (!session || !rows || rows->isEmpty())
        co_return SupplierList{};
    auto loaded = std::make_shared<SupplierList>();
    for (const QVariantMap &row : *rows) {
        auto supplier = std::make_shared<SupplierSchema>(SupplierSchema::fromMap(row));
        // Loaded records never carry an employeeID, whatever the row holds.
        supplier->employeeID.reset();
        loaded->append(supplier);
    }
    m_suppliers = loaded;
    m_cachedSuppliers = loaded;
    co_return SupplierList(*loaded); // a copy: co_return moves from what it names
}

QCoro::Task<SupplierList> SupplierProvider::fetchCacheSuppliers(QString storeID)
{
    if (m_suppliers->isEmpty())
        co_return co_await fetchSuppliers(storeID);
    co_return SupplierList(*m_suppliers);
}

SupplierPtr SupplierProvider::getSupplier(const QString &supplierID) const
{
    for (const SupplierPtr &supplier : std::as_const(*m_suppliers)) {
        if (supplier->supplierID && *supplier->supplierID == supplierID)
            return supplier;
    }
    return nullptr;
}

QCoro::Task<int> SupplierProvider::getSupplierCount(QString storeID)
{
    const SupplierList list = co_await fetchCacheSuppliers(storeID);
    co_return int(list.size());
}

QCoro::Task<SupplierList> SupplierProvider::search(QString text)
{
    SupplierList found;
    for (const SupplierPtr &supplier : std::as_const(*m_suppliers)) {
        if (supplier->supplier && supplier->supplier->contains(text, Qt::CaseInsensitive))
            found.append(supplier);
    }
    co_return found;
}

QCoro::Task<> SupplierProvider::reload(QString storeID)
{
    const session_guard::Guard session = session_guard::take(this);
    // Clearing in place also empties the working list while both share one list, so fetchSuppliers
    // cannot serve the old records.
    m_cachedSuppliers->clear();
    co_await fetchSuppliers(storeID);
    // Listeners are told only when the session that started the reload is still in force.
    if (session)
        notifyListeners();
}

QCoro::Task<QVariantMap> SupplierProvider::insert(SupplierSchema supplier)
{
    const session_guard::Guard session = session_guard::take(this);
    const QVariantMap result = co_await SupplierModel::insertDB(supplier);
    // The reload uses the record's storeID, or an empty one when the record has none, and runs
    // only while the session still holds; the model's answer is returned either way.
    if (session)
        co_await reload(supplier.storeID.value_or(QString()));
    co_return result;
}

QCoro::Task<QVariantMap> SupplierProvider::update(SupplierSchema supplier)
{
    const session_guard::Guard session = session_guard::take(this);
    const QVariantMap result = co_await SupplierModel::updateDB(supplier);
    if (session)
        co_await reload(supplier.storeID.value_or(QString()));
    co_return result;
}

QCoro::Task<int> SupplierProvider::delete_(QString supplierID, QString storeID)
{
    // A purchase on the service that names the supplier answers -1 before the local table is even
    // asked.
    const PurchaseModel::MaybeRows named = co_await PurchaseModel::selectBySupplierID(supplierID);
    if (named && !named->isEmpty())
        co_return -1;
    // The service may not have every purchase yet: one recorded here and
    // still queued names the supplier too.
    const QVariantList arguments{supplierID};
    const QList<QVariantMap> local = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT 1 FROM purchases WHERE supplierID = ? LIMIT 1"), arguments);
    if (!local.isEmpty())
        co_return -1;
    co_return co_await SupplierModel::deleteDB(supplierID, storeID);
}
