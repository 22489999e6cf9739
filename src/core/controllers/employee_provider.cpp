#include "controllers/employee_provider.h"

#include "controllers/login_provider.h"
#include "controllers/session_guard.h"
#include "controllers/store_provider.h"
#include "helper/onesignal.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "models/employee_model.h"

#include <QSet>

namespace {

// A cached record: no password, whatever the row carried.
std::shared_ptr<EmployeeSchema> buildSeller(const QVariantMap &row)
{
    auto e = std::make_shared<EmployeeSchema>(EmployeeSchema::fromMap(row));
    e->password = QString();
    e->lastLogin.reset();
    e->jwt.reset();
    e->url = e->url.value_or(false);
    return e;
}

// The nine flags of `from` (an absent one as 0) into `to`; true when one changed.
bool takeRights(EmployeeSchema &to, const EmployeeSchema &from)
{
    bool changed = false;
    for (const EmployeeFlag &f : employeeFlags()) {
        std::optional<qint64> EmployeeSchema::*flag = f.field;
        const qint64 value = (from.*flag).value_or(0);
        if ((to.*flag).value_or(0) != value || !(to.*flag))
            changed = true;
        to.*flag = value;
    }
    return changed;
}

bool present(const QVariantMap &row, const QString &key)
{
    const QVariant v = row.value(key);
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

} // namespace

void EmployeeProvider::clearSession()
{
    sellers.clear();
    m_sellersStoreID.clear();
}

void EmployeeProvider::setSellers(const Sellers &list, const QString &storeID)
{
    sellers = list;
    m_sellersStoreID = storeID;
}

QCoro::Task<EmployeeProvider::Sellers> EmployeeProvider::fetchSellers(QString storeID)
{
    if (!sellers.isEmpty() && m_sellersStoreID == storeID)
        co_return Sellers(sellers); // a copy: co_return would move the cache out
    const session_guard::Guard session = session_guard::take(this);
    const EmployeeModel::Rows rows = co_await EmployeeModel::selectDB(storeID);
    if (!session || !rows)
        co_return Sellers(); // signed out meanwhile: nothing of it is kept or shown
    Sellers loaded;
    for (const QVariantMap &row : *rows)
        loaded.append(buildSeller(row));
    setSellers(loaded, storeID);
    notifyListeners();
    co_return loaded;
}

QCoro::Task<EmployeeProvider::Sellers> EmployeeProvider::fetchCacheSellers(QString storeID)
{
    co_return co_await fetchSellers(storeID);
}

QCoro::Task<int> EmployeeProvider::getSellerCount(QString storeID)
{
    const session_guard::Guard session = session_guard::take(this);
    const Sellers list = co_await fetchCacheSellers(storeID);
    if (session)
        setSellers(list, list.isEmpty() ? QString() : storeID);
    co_return int(list.size());
}

std::shared_ptr<EmployeeSchema> EmployeeProvider::getSeller(const QString &employeeID) const
{
    for (const auto &e : sellers) {
        if (e->employeeID && *e->employeeID == employeeID)
            return e;
    }
    return nullptr;
}

QCoro::Task<QVariantMap> EmployeeProvider::insert(EmployeeSchema employee)
{
    const QVariantMap result = co_await EmployeeModel::insertDB(employee);
    setSellers({}, QString());
    co_return result;
}

QCoro::Task<QVariantMap> EmployeeProvider::update(EmployeeSchema employee)
{
    const QVariantMap result = co_await EmployeeModel::updateDB(employee);
    setSellers({}, QString());
    co_return result;
}

QCoro::Task<QVariantMap> EmployeeProvider::updateProfile(EmployeeSchema employee)
{
    // The cached list stays: the profile form writes the saved fields into
    // the cached record itself, and the flags did not change.
    co_return co_await EmployeeModel::updateProfileDB(employee);
}

QCoro::Task<> EmployeeProvider::refreshRights(QString storeID)
{
    if (sellers.isEmpty() || m_sellersStoreID != storeID)
        co_return; // nothing cached for the store: the next load reads afresh
    const session_guard::Guard session = session_guard::take(this);
    auto reading = EmployeeModel::selectListingDB(storeID);
    const EmployeeModel::Listing listing = co_await reading;
    const EmployeeModel::Rows &rows = listing.rows;
    if (!session || !rows || m_sellersStoreID != storeID)
        co_return;
    bool changed = false;
    QSet<QString> listed;
    for (const QVariantMap &row : *rows) {
        const QString employeeID = row.value(QStringLiteral("employeeID")).toString();
        listed.insert(employeeID);
        if (const std::shared_ptr<EmployeeSchema> cached = getSeller(employeeID))
            changed = takeRights(*cached, EmployeeSchema::fromMap(row)) || changed;
    }
    // An employee the service no longer lists was deleted elsewhere: none of
    // the old rights stay with the cached record. One whose creation still
    // waits in the queue is not on the service yet and keeps them.
    if (listing.fromService) {
        for (const std::shared_ptr<EmployeeSchema> &cached : std::as_const(sellers)) {
            if (cached->employeeID && listing.waiting.contains(*cached->employeeID))
                continue;
            if (!cached->employeeID || !listed.contains(*cached->employeeID))
                changed = takeRights(*cached, EmployeeSchema()) || changed;
        }
    }
    if (changed)
        notifyListeners();
}

QCoro::Task<record_access::DeleteOutcome> EmployeeProvider::delete_(QString storeID,
                                                                    QString employeeID)
{
    co_return co_await EmployeeModel::deleteDB(storeID, employeeID);
}

QCoro::Task<std::optional<QList<QVariantMap>>> EmployeeProvider::selectAllSellers(QString storeID)
{
    co_return co_await EmployeeModel::selectDB(storeID);
}

QCoro::Task<bool> EmployeeProvider::login(QString email, QString password,
                                          EmployeeProvider *employeeProvider,
                                          StoreProvider *storeProvider)
{
    const EmployeeModel::Rows rows = co_await EmployeeModel::selectForLoginDB(email, password);
    if (!rows)
        co_return false;
    const QVariantMap &row = rows->first();
    if (!present(row, QStringLiteral("employeeID")) || !present(row, QStringLiteral("employee")) ||
        !present(row, QStringLiteral("email")))
        co_return false;
    if (row.value(QStringLiteral("email")).toString().trimmed().toLower() !=
        email.trimmed().toLower())
        co_return false;

    // The service's row carries the token it issued on accepting the
    // password; a local row (only while the service cannot be reached) is
    // checked against its stored form, off the window's thread.
    const bool fromService = row.contains(QStringLiteral("jwt"));
    const QString token = row.value(QStringLiteral("jwt")).toString();
    bool accepted = fromService && !token.trimmed().isEmpty();
    if (!fromService) {
        auto check = passwords::verifyAway(row.value(QStringLiteral("password")).toString(),
                                           password.trimmed());
        accepted = co_await std::move(check);
    }
    if (!accepted)
        co_return false;

    const std::shared_ptr<EmployeeSchema> employee = buildSeller(row);
    const QString employeeID = *employee->employeeID;
    settings::setValue(settings::kType, QStringLiteral("employee"));
    settings::setValue(settings::kId, employeeID);
    settings::setValue(settings::kName, employee->employeeName.value_or(QString()));
    settings::setValue(settings::kEmail, employee->email.value_or(QString()));
    MOneSignal().handleSetExternalUserId(employeeID);

    LoginProvider session;
    co_await session.insert(QStringLiteral("employee"), employeeID, token);
    const QString storeID = employee->storeID.value_or(QString());
    if (storeProvider)
        co_await storeProvider->getStore(storeID);

    EmployeeProvider *cacheHolder = employeeProvider ? employeeProvider : this;
    const Sellers list = co_await cacheHolder->fetchSellers(storeID);
    if (cacheHolder != this)
        setSellers(list, storeID);
    // A list cached before this sign-in may be older than the row just read
    // (the service's, or the stored one offline): the signed-in employee's
    // rights are the row's.
    for (EmployeeProvider *holder : {cacheHolder, this}) {
        if (const std::shared_ptr<EmployeeSchema> cached = holder->getSeller(employeeID))
            takeRights(*cached, *employee);
    }

    EmployeeSchema stamped = *employee;
    co_await EmployeeModel::updateLastLogin(stamped);
    notifyListeners();
    co_return true;
}
