#include "controllers/customer_provider.h"

#include "controllers/session_guard.h"
#include "helper/errors.h"
#include "models/customer_model.h"

#include <QDebug>

void CustomerProvider::removeCustomer(const QString &customerID)
{
    m_customers.removeIf([&](const CustomerPtr &c) { return c->customerID == customerID; });
    notifyListeners();
}

CustomerList CustomerProvider::setCustomer(const QList<QVariantMap> &rows)
{
    CustomerList list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        if (row.isEmpty())
            continue;
        auto customer = std::make_shared<CustomerSchema>(CustomerSchema::fromMap(row));
        customer->isRegistered = customer->isRegistered.value_or(0);
        list.append(customer);
    }
    return list;
}

QCoro::Task<CustomerList> CustomerProvider::fetchCustomers(QString storeID)
{
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<QList<QVariantMap>> rows = co_await CustomerModel::selectDB(storeID);
    if (!session || !rows)
        co_return CustomerList{};
    m_customers = setCustomer(*rows);
    notifyListeners();
    co_return loaded();
}

QCoro::Task<CustomerList> CustomerProvider::fetchCacheCustomers(QString storeID)
{
    if (!m_customers.isEmpty())
        co_return loaded();
    co_return co_await fetchCustomers(storeID);
}

QCoro::Task<qint64> CustomerProvider::getCustomerCount(QString storeID)
{
    co_return co_await CustomerModel::countCustomers(storeID);
}

QCoro::Task<CustomerList> CustomerProvider::fetchByLimit(QString storeID, int offset)
{
    const session_guard::Guard session = session_guard::take(this);
    const std::optional<QList<QVariantMap>> rows =
        co_await CustomerModel::selectByLimit(storeID, offset);
    if (!session)
        co_return CustomerList{};
    if (rows) {
        m_customers.append(setCustomer(*rows));
        notifyListeners();
    }
    co_return loaded();
}

QCoro::Task<CustomerList> CustomerProvider::search(QString storeID, QString text)
{
    const std::optional<QList<QVariantMap>> rows =
        co_await CustomerModel::searchCustomer(storeID, text);
    co_return rows ? setCustomer(*rows) : CustomerList{};
}

QCoro::Task<QVariantMap> CustomerProvider::insert(CustomerSchema customer)
{
    co_return co_await CustomerModel::insertDB(customer);
}

QCoro::Task<QVariantMap> CustomerProvider::update(CustomerSchema customer)
{
    const session_guard::Guard session = session_guard::take(this);
    const QVariantMap result = co_await CustomerModel::updateDB(customer);
    if (!session)
        co_return result;
    co_await fetchCustomers(customer.storeID.value_or(QString()));
    if (session)
        notifyListeners();
    co_return result;
}

QCoro::Task<> CustomerProvider::takeStoredTotals(CustomerPtr customer)
{
    const std::optional<CustomerModel::Totals> totals = co_await CustomerModel::storedTotals(
        customer->storeID.value_or(QString()), customer->customerID.value_or(QString()));
    if (!totals)
        co_return; // neither here nor at the service: the record's own are all there is
    customer->totalSpent = totals->totalSpent;
    customer->debt = totals->debt;
}

QCoro::Task<bool> CustomerProvider::delete_(QString storeID, QString customerID)
{
    try {
        co_await CustomerModel::deleteDB(storeID, customerID);
    } catch (const DbError &e) {
        qWarning().noquote() << "customer delete failed:" << e.what();
        co_return false;
    }
    m_customers.clear(); // harmless after a sign-out: the list is empty then
    co_return true;
}
