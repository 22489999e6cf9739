#include "models/customer_model.h"

#include "helper/db_helper.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/uuid.h"
#include "models/catalogue_support.h"
#include "schema/record_map.h"

using catalogue::numberOrZero;
using catalogue::putPresent;

namespace {

const QString kTable = QStringLiteral("customers");
const QString kAddFailed = QStringLiteral("An error occured while adding customer");
const QString kUpdateFailed = QStringLiteral("An error occured while updating customer");

using Rows = CustomerModel::Rows;

QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// The fields of an added customer; the same names are the columns.
QVariantMap insertForm(const CustomerSchema &c)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("customerID"), c.customerID);
    putPresent(form, QStringLiteral("name"), c.name);
    putPresent(form, QStringLiteral("storeID"), c.storeID);
    putPresent(form, QStringLiteral("employeeID"), c.employeeID);
    putPresent(form, QStringLiteral("mobile"), c.mobile);
    putPresent(form, QStringLiteral("address"), c.address);
    putPresent(form, QStringLiteral("gender"), c.gender);
    putPresent(form, QStringLiteral("email"), c.email);
    form.insert(QStringLiteral("totalSpent"), numberOrZero(c.totalSpent));
    form.insert(QStringLiteral("debt"), numberOrZero(c.debt));
    putPresent(form, QStringLiteral("createdAt"), c.createdAt);
    return form;
}

// The fields of a changed customer; the identifiers travel as extra arguments.
QVariantMap updateForm(const CustomerSchema &c)
{
    QVariantMap form;
    putPresent(form, QStringLiteral("name"), c.name);
    putPresent(form, QStringLiteral("mobile"), c.mobile);
    putPresent(form, QStringLiteral("address"), c.address);
    putPresent(form, QStringLiteral("gender"), c.gender);
    putPresent(form, QStringLiteral("email"), c.email);
    form.insert(QStringLiteral("totalSpent"), numberOrZero(c.totalSpent));
    form.insert(QStringLiteral("debt"), numberOrZero(c.debt));
    putPresent(form, QStringLiteral("employeeID"), c.employeeID);
    putPresent(form, QStringLiteral("updatedAt"), c.updatedAt);
    return form;
}

QVariantMap identifiers(const CustomerSchema &c)
{
    return {{QStringLiteral("customerID"), c.customerID.value_or(QString())},
            {QStringLiteral("storeID"), c.storeID.value_or(QString())}};
}

// Customers carry no picture: every write the service did not take is queued.
QCoro::Task<> queueUnlessTaken(QVariantMap result, QString customerID, QString action)
{
    if (!KHTTP::isSuccess(result))
        co_await func_helper::setSync(kTable, customerID, action);
}

QCoro::Task<std::optional<Rows>> localRows(QString sql, QVariantList arguments)
{
    const Rows rows = co_await DBHelper::rawQuery(sql, arguments);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows;
}

// The service's rows when it answers with success, else the local statement's.
QCoro::Task<std::optional<Rows>> serviceOrLocal(QString path, QVariantList params, QString sql,
                                                QVariantList arguments)
{
    const QVariantMap result = co_await KHTTP::getData(path, params);
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result);
    co_return co_await localRows(sql, arguments);
}

} // namespace

QCoro::Task<std::optional<Rows>> CustomerModel::selectDB(QString storeID)
{
    co_return co_await selectByLimit(storeID, 0);
}

QCoro::Task<std::optional<Rows>> CustomerModel::selectByLimit(QString storeID, int offset)
{
    const QString path = QStringLiteral("select_store_customers");
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ? LIMIT ?, ?");
    const QVariantList params{offset};
    const QVariantList arguments{storeID, offset, kPageSize};
    co_return co_await serviceOrLocal(path, params, sql, arguments);
}

QCoro::Task<std::optional<Rows>> CustomerModel::selectAll(QString storeID)
{
    const QString path = QStringLiteral("select_all_store_customers");
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ?");
    const QVariantList arguments{storeID};
    co_return co_await serviceOrLocal(path, {}, sql, arguments);
}

QCoro::Task<std::optional<Rows>> CustomerModel::selectCustomer(QString storeID, QString customerID)
{
    const QString path = QStringLiteral("select_store_customer");
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ? AND customerID = ?");
    const QVariantList params{customerID};
    const QVariantList arguments{storeID, customerID};
    co_return co_await serviceOrLocal(path, params, sql, arguments);
}

QCoro::Task<std::optional<Rows>> CustomerModel::searchCustomer(QString storeID, QString text)
{
    const QString path = QStringLiteral("search_store_customers");
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE storeID = ? AND name LIKE ?");
    const QVariantList params{text};
    const QVariantList arguments{storeID, QLatin1Char('%') + text + QLatin1Char('%')};
    co_return co_await serviceOrLocal(path, params, sql, arguments);
}

QCoro::Task<Rows> CustomerModel::getByCustomerIDs(QString storeID, QString ids)
{
    const QStringList pieces = catalogue::splitIds(ids);
    if (pieces.isEmpty())
        co_return Rows{};
    QStringList tests;
    QVariantList arguments;
    for (const QString &id : pieces) {
        tests.append(QStringLiteral("customerID = ?"));
        arguments.append(id);
    }
    arguments.append(storeID);
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE (%1) AND storeID = ?")
                            .arg(tests.join(QStringLiteral(" OR ")));
    co_return co_await DBHelper::rawQuery(sql, arguments);
}

QCoro::Task<qint64> CustomerModel::countCustomers(QString storeID)
{
    const QString path = QStringLiteral("select_all_store_customers");
    const QVariantMap result = co_await KHTTP::getData(path);
    if (KHTTP::isSuccess(result))
        co_return catalogue::dataRows(result).size();
    const QVariantList arguments{storeID};
    const Rows rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM customers WHERE storeID = ?"), arguments);
    co_return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toLongLong();
}

QCoro::Task<std::optional<CustomerModel::Totals>> CustomerModel::storedTotals(QString storeID,
                                                                             QString customerID)
{
    const QVariantList arguments{storeID, customerID};
    const Rows rows = co_await DBHelper::rawQuery(
        QStringLiteral(
            "SELECT totalSpent, debt FROM customers WHERE storeID = ? AND customerID = ?"),
        arguments);
    QVariantMap row = rows.value(0);
    if (rows.isEmpty()) {
        const QString path = QStringLiteral("select_store_customer");
        const QVariantList params{customerID};
        const QVariantMap result = co_await KHTTP::getData(path, params);
        const Rows found = catalogue::dataRows(result);
        if (!KHTTP::isSuccess(result) || found.size() != 1)
            co_return std::nullopt;
        row = found.first();
    }
    co_return Totals{numberOrZero(record_map::readText(row, QStringLiteral("totalSpent"))),
                     numberOrZero(record_map::readText(row, QStringLiteral("debt")))};
}

QCoro::Task<QVariantMap> CustomerModel::insertDB(CustomerSchema customer)
{
    CustomerSchema stored = customer;
    stored.customerID = UUID::getID();
    stored.createdAt = catalogue::nowText();
    const QVariantMap form = insertForm(stored);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("add_customer"), form);
    co_await queueUnlessTaken(result, *stored.customerID, QStringLiteral("insert"));
    const qint64 n = co_await DBHelper::insert(kTable, form);
    if (n < 0)
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), kAddFailed}};
    co_return QVariantMap{{QStringLiteral("id"), *stored.customerID},
                          {QStringLiteral("cd"), *stored.createdAt},
                          {QStringLiteral("status"), n > 0},
                          {QStringLiteral("response"), n > 0 ? QString() : kAddFailed}};
}

QCoro::Task<QVariantMap> CustomerModel::updateDB(CustomerSchema customer)
{
    CustomerSchema stored = customer;
    stored.updatedAt = catalogue::nowText();
    const QVariantMap ids = identifiers(stored);
    QVariantMap columns = updateForm(stored);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update_customer"), columns, ids);
    const QString customerID = ids.value(QStringLiteral("customerID")).toString();
    const QString storeID = ids.value(QStringLiteral("storeID")).toString();
    co_await queueUnlessTaken(result, customerID, QStringLiteral("update"));
    columns.insert(ids);
    const QVariantList where{customerID, storeID};
    int n = co_await DBHelper::update(kTable, columns,
                                      QStringLiteral("customerID = ? AND storeID = ?"), where);
    if (n == 0 && !customerID.isEmpty() && !storeID.isEmpty()) {
        // Not held here (only the service has it): keep the row, so that a
        // queued change has something to send and later reads find it.
        putPresent(columns, QStringLiteral("createdAt"), stored.createdAt);
        n = co_await DBHelper::insert(kTable, columns) > 0 ? 1 : 0;
    }
    co_return QVariantMap{{QStringLiteral("status"), n >= 0},
                          {QStringLiteral("response"), n >= 0 ? QString() : kUpdateFailed}};
}

QCoro::Task<int> CustomerModel::deleteDB(QString storeID, QString customerID)
{
    const catalogue::DeleteOutcome outcome = co_await catalogue::deleteRecord(
        kTable, QStringLiteral("delete_customer"), QStringLiteral("customerID"), storeID,
        customerID);
    co_return outcome.removed;
}

QCoro::Task<QVariantList> CustomerModel::restoreDB(QList<CustomerSchema> customers)
{
    DbBatch batch;
    batch.delete_(kTable);
    for (const CustomerSchema &c : customers) {
        batch.insert(kTable, {{QStringLiteral("customerID"), orNull(c.customerID)},
                              {QStringLiteral("employeeID"), orNull(c.employeeID)},
                              {QStringLiteral("storeID"), orNull(c.storeID)},
                              {QStringLiteral("name"), orNull(c.name)},
                              {QStringLiteral("mobile"), orNull(c.mobile)},
                              {QStringLiteral("gender"), orNull(c.gender)},
                              {QStringLiteral("email"), orNull(c.email)},
                              {QStringLiteral("address"), orNull(c.address)},
                              {QStringLiteral("totalSpent"), numberOrZero(c.totalSpent)},
                              {QStringLiteral("debt"), numberOrZero(c.debt)},
                              {QStringLiteral("createdAt"), orNull(c.createdAt)},
                              {QStringLiteral("updatedAt"), orNull(c.updatedAt)}});
    }
    // One transaction: a set that fails leaves the table as it was.
    const QVariantList results = co_await DBHelper::transaction(batch);
    co_return results.mid(1);
}

QCoro::Task<bool> CustomerModel::syncData(QString action, QString dataID)
{
    const std::optional<Rows> rows = co_await syncSelectCustomer(dataID);
    co_return co_await catalogue::replayQueued<CustomerModel, CustomerSchema>(
        action, dataID, rows, &CustomerSchema::fromMap);
}

QCoro::Task<std::optional<Rows>> CustomerModel::syncSelectCustomer(QString customerID)
{
    const QString sql = QStringLiteral("SELECT * FROM customers WHERE customerID = ?");
    const QVariantList arguments{customerID};
    co_return co_await localRows(sql, arguments);
}

QCoro::Task<bool> CustomerModel::syncInsert(CustomerSchema customer)
{
    const QVariantMap result =
        co_await KHTTP::post(QStringLiteral("add_customer"), insertForm(customer));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> CustomerModel::syncUpdate(CustomerSchema customer)
{
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("update_customer"),
                                                    updateForm(customer), identifiers(customer));
    co_return KHTTP::isSuccess(result);
}

QCoro::Task<bool> CustomerModel::syncDelete(QString storeID, QString customerID)
{
    const QVariantMap form{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("customerID"), customerID}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("delete_customer"), form);
    co_return KHTTP::isSuccess(result);
}
