#include "controllers/store_provider.h"

#include "controllers/login_provider.h"
#include "controllers/session_guard.h"
#include "helper/func_helper.h"
#include "helper/onesignal.h"
#include "helper/settings.h"
#include "helper/uuid.h"
#include "models/login_model.h"
#include "models/store_model.h"

namespace {

// The current store from a service answer or a local row. A sign-in keeps
// the token and takes the store's own identifier as the acting user's;
// reloads take the signed-in user's identifier from the settings.
StoreSchema buildStore(const QVariantMap &map, bool forSignIn)
{
    StoreSchema s = StoreSchema::fromMap(map);
    for (std::optional<QString> *field :
         {&s.storeSlug, &s.address, &s.country, &s.state, &s.city, &s.zipCode, &s.mobile, &s.gender,
          &s.invoiceFooter, &s.deliveryPolicy, &s.about, &s.paypalClientID, &s.paystackKey,
          &s.currency}) {
        if (!*field)
            *field = QString();
    }
    s.usePaypal = s.usePaypal.value_or(0);
    s.usePaystack = s.usePaystack.value_or(0);
    s.updateCount = s.updateCount.value_or(9);
    s.version = s.version.value_or(QStringLiteral("0"));
    s.url = s.url.value_or(false);
    s.password = QString(); // never kept in memory
    if (forSignIn) {
        s.employeeID = s.storeID;
        s.jwt = s.jwt.value_or(QString());
    } else {
        s.employeeID = settings::contains(settings::kId)
                           ? std::optional<QString>(settings::value(settings::kId))
                           : std::nullopt;
        s.jwt.reset();
    }
    return s;
}

// The row of that store among the local rows, or nullptr.
const QVariantMap *rowOf(const QList<QVariantMap> &rows, const QString &storeID)
{
    for (const QVariantMap &row : rows) {
        if (row.value(QStringLiteral("storeID")).toString() == storeID)
            return &row;
    }
    return nullptr;
}

} // namespace

void StoreProvider::clearSession()
{
    store.reset();
}

QCoro::Task<> StoreProvider::fetchStore()
{
    const session_guard::Guard session = session_guard::take(this);
    const StoreModel::Rows rows = co_await StoreModel::selectDB();
    // Only the store of the signed-in user is reloaded: a local row never
    // signs anyone in by being read.
    if (!session || !rows || !store || !store->storeID)
        co_return;
    if (const QVariantMap *row = rowOf(*rows, *store->storeID)) {
        store = std::make_shared<StoreSchema>(buildStore(*row, false));
        notifyListeners();
    }
}

QCoro::Task<> StoreProvider::getStore(QString storeID)
{
    const session_guard::Guard session = session_guard::take(this);
    if (storeID.isEmpty() && store && store->storeID)
        storeID = *store->storeID;
    const StoreModel::Rows rows = co_await StoreModel::getStore();
    if (!session || !rows || rows->isEmpty())
        co_return;
    // Local rows may hold another store whose change waits: only the
    // signed-in store's row is shown, never another store's in its place.
    const QVariantMap *shown = storeID.isEmpty() ? &rows->first() : rowOf(*rows, storeID);
    if (!shown)
        co_return;
    store = std::make_shared<StoreSchema>(buildStore(*shown, false));
    notifyListeners();
}

QCoro::Task<int> StoreProvider::login(QString email, QString password, int mode)
{
    const StoreModel::Rows rows = co_await StoreModel::login(email, password, mode);
    if (!rows)
        co_return 0;
    const QVariantMap &map = rows->first();
    const QString storeID = map.value(QStringLiteral("storeID")).toString();
    if (storeID.isEmpty())
        co_return 0; // nothing to sign in to

    StoreSchema signedIn = buildStore(map, true);
    settings::setValue(settings::kType, QStringLiteral("store"));
    settings::setValue(settings::kId, storeID);
    settings::setValue(settings::kName, signedIn.owner.value_or(QString()));
    settings::setValue(settings::kEmail, signedIn.email.value_or(QString()));
    settings::setValue(settings::kLastStore, storeID);

    // The local row takes the stored form of the password just typed.
    StoreSchema withTyped = signedIn;
    withTyped.password = password;
    if (const std::optional<QVariantMap> kept = co_await StoreModel::refreshStoreDB(withTyped)) {
        // The row kept the change made here: it is what the store shows.
        QVariantMap shown = map;
        for (auto it = kept->cbegin(); it != kept->cend(); ++it) {
            if (!it.value().isNull() && it.key() != QLatin1String("password"))
                shown.insert(it.key(), it.value());
        }
        signedIn = buildStore(shown, true);
    }
    store = std::make_shared<StoreSchema>(signedIn);

    const QString jwt = signedIn.jwt.value_or(QString()).trimmed();
    if (!jwt.isEmpty()) {
        MOneSignal().handleSetExternalUserId(storeID);
        LoginProvider session;
        co_await session.insert(QStringLiteral("store"), storeID, signedIn.jwt.value_or(QString()));
    } else {
        // Signed in without the service: a session saved by someone else
        // must not lend its token to this owner's requests.
        const auto sessionRows = co_await LoginModel::selectDB();
        if (sessionRows) {
            const QVariantMap &row = sessionRows->first();
            if (row.value(QStringLiteral("userType")).toString() != QLatin1String("store") ||
                row.value(QStringLiteral("userID")).toString() != storeID) {
                LoginProvider session;
                co_await session.insert(QStringLiteral("store"), storeID, QString());
            }
        }
    }
    notifyListeners();
    co_return 1;
}

QCoro::Task<qint64> StoreProvider::insert(std::shared_ptr<StoreSchema> record)
{
    record->createdAt = func_helper::nowText();
    record->storeID = UUID::getID();
    const qint64 rowid = co_await StoreModel::insertDB(*record);
    notifyListeners();
    co_return rowid;
}

QCoro::Task<int> StoreProvider::update(std::shared_ptr<StoreSchema> record)
{
    record->updatedAt = func_helper::nowText();
    const int count = co_await StoreModel::updateDB(*record);
    if (count > 0)
        co_await fetchStore();
    co_return count;
}

QCoro::Task<QList<QVariantMap>> StoreProvider::selectDB()
{
    co_return (co_await StoreModel::selectDB()).value_or(QList<QVariantMap>());
}

QCoro::Task<QList<QVariantMap>> StoreProvider::selectStore()
{
    co_return (co_await StoreModel::getStore()).value_or(QList<QVariantMap>());
}

QCoro::Task<qint64> StoreProvider::getVisits()
{
    co_return (co_await StoreModel::getVisits()).value_or(0);
}

QCoro::Task<bool> StoreProvider::sendFeedback(QString message)
{
    co_return co_await StoreModel::sendFeedback(message);
}

QCoro::Task<bool> StoreProvider::sendEmailAddress(QString email)
{
    co_return co_await StoreModel::sendEmailAddress(email);
}

QCoro::Task<bool> StoreProvider::resetPassword(QString password, QString resetCode)
{
    co_return co_await StoreModel::resetPassword(password, resetCode);
}
