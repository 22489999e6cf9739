#include "models/store_model.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/passwords.h"
#include "helper/settings.h"
#include "models/record_access.h"

using namespace record_access;

namespace {

const QString kTable = QStringLiteral("stores");

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString textOr(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

QString flag(const std::optional<qint64> &value)
{
    return QString::number(value.value_or(0));
}

bool hasPassword(const StoreSchema &store)
{
    return store.password && !store.password->isEmpty();
}

// The password a replay of the write has to send, if the write sets one.
std::optional<QString> passwordOf(const StoreSchema &store)
{
    return hasPassword(store) ? store.password : std::nullopt;
}

// The service's store as one row, without any password it may carry; none
// when "data" is not an object (the answer then counts as a refusal).
StoreModel::Rows serviceStore(const QVariantMap &result)
{
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return QList<QVariantMap>{withoutPassword(data.toMap())};
}

QVariantMap registrationFields(const StoreSchema &store)
{
    return {{QStringLiteral("storeID"), text(store.storeID)},
            {QStringLiteral("storeName"), text(store.storeName)},
            {QStringLiteral("owner"), text(store.owner)},
            {QStringLiteral("email"), text(store.email)},
            {QStringLiteral("createdAt"), text(store.createdAt)}};
}

// The profile fields of "store/update"; the replay sends neither the about
// text nor the delivery policy, and the footer as stored.
QVariantMap profileFields(const StoreSchema &store, bool forReplay)
{
    QVariantMap body{{QStringLiteral("storeName"), text(store.storeName)},
                     {QStringLiteral("address"), text(store.address)},
                     {QStringLiteral("country"), text(store.country)},
                     {QStringLiteral("state"), text(store.state)},
                     {QStringLiteral("city"), text(store.city)},
                     {QStringLiteral("mobile"), text(store.mobile)},
                     {QStringLiteral("currency"), text(store.currency)},
                     {QStringLiteral("owner"), text(store.owner)},
                     {QStringLiteral("email"), text(store.email)},
                     {QStringLiteral("gender"), text(store.gender)},
                     {QStringLiteral("paypalClientID"), text(store.paypalClientID)},
                     {QStringLiteral("paystackKey"), text(store.paystackKey)},
                     {QStringLiteral("usePaypal"), flag(store.usePaypal)},
                     {QStringLiteral("usePaystack"), flag(store.usePaystack)},
                     {QStringLiteral("updatedAt"), text(store.updatedAt)}};
    if (forReplay) {
        body.insert(QStringLiteral("invoiceFooter"), text(store.invoiceFooter));
    } else {
        body.insert(QStringLiteral("invoiceFooter"),
                    textOr(store.invoiceFooter, QStringLiteral("Thank you for your patronage")));
        body.insert(QStringLiteral("about"), textOr(store.about, QStringLiteral("About us")));
        body.insert(QStringLiteral("deliveryPolicy"),
                    textOr(store.deliveryPolicy, QStringLiteral("Our Delivery Policy")));
    }
    return body;
}

// The 21 columns an owner sign-in writes, password aside.
QVariantMap signInColumns(const StoreSchema &store)
{
    return {{QStringLiteral("storeID"), orNull(store.storeID)},
            {QStringLiteral("storeName"), orNull(store.storeName)},
            {QStringLiteral("address"), orNull(store.address)},
            {QStringLiteral("country"), orNull(store.country)},
            {QStringLiteral("state"), orNull(store.state)},
            {QStringLiteral("city"), orNull(store.city)},
            {QStringLiteral("zipCode"), orNull(store.zipCode)},
            {QStringLiteral("currency"), orNull(store.currency)},
            {QStringLiteral("mobile"), orNull(store.mobile)},
            {QStringLiteral("owner"), orNull(store.owner)},
            {QStringLiteral("email"), orNull(store.email)},
            {QStringLiteral("logo"), orNull(store.logo)},
            {QStringLiteral("gender"), orNull(store.gender)},
            {QStringLiteral("paypalClientID"), orNull(store.paypalClientID)},
            {QStringLiteral("paystackKey"), orNull(store.paystackKey)},
            {QStringLiteral("usePaypal"), orNull(store.usePaypal)},
            {QStringLiteral("usePaystack"), orNull(store.usePaystack)},
            {QStringLiteral("invoiceFooter"), orNull(store.invoiceFooter)},
            {QStringLiteral("createdAt"), orNull(store.createdAt)},
            {QStringLiteral("updatedAt"), orNull(store.updatedAt)}};
}

// The signed-in store's row is replaced as a whole: nobody ever reads an
// empty table. Other stores' rows go with it, except those whose change is
// still queued: their content is on this device only, and their replay
// sends it once that store signs in again. A registration the service has
// not had yet is queued with it.
QCoro::Task<qint64> replaceRow(QVariantMap row, bool queueInsert = false)
{
    DbBatch batch;
    batch.delete_(kTable,
                  QStringLiteral("storeID IS ? OR storeID IS NULL OR storeID NOT IN "
                                 "(SELECT dataID FROM sync_history WHERE tableName = ? "
                                 "AND dataID IS NOT NULL)"),
                  {row.value(QStringLiteral("storeID")), kTable});
    batch.insert(kTable, row);
    if (queueInsert)
        func_helper::setSync(batch, kTable, row.value(QStringLiteral("storeID")).toString(),
                             QStringLiteral("insert"));
    const QVariantList results = co_await DBHelper::transaction(batch);
    co_return results.at(1).toLongLong();
}

// A store record as the replay sends it, from its local row.
StoreSchema replayRecord(const QVariantMap &row)
{
    const StoreSchema stored = StoreSchema::fromMap(row);
    StoreSchema r;
    r.storeID = stored.storeID;
    r.storeName = stored.storeName;
    r.owner = stored.owner;
    r.email = stored.email;
    r.logo = stored.logo;
    r.createdAt = stored.createdAt;
    r.updatedAt = stored.updatedAt;
    r.address = stored.address.value_or(QString());
    r.country = stored.country.value_or(QString());
    r.state = stored.state.value_or(QString());
    r.city = stored.city.value_or(QString());
    r.zipCode = stored.zipCode.value_or(QString());
    r.mobile = stored.mobile.value_or(QString());
    r.gender = stored.gender.value_or(QString());
    r.paypalClientID = stored.paypalClientID.value_or(QString());
    r.paystackKey = stored.paystackKey.value_or(QString());
    r.invoiceFooter = stored.invoiceFooter.value_or(QString());
    r.currency = stored.currency.value_or(QStringLiteral("$"));
    r.usePaypal = stored.usePaypal.value_or(0);
    r.usePaystack = stored.usePaystack.value_or(0);
    r.employeeID = stored.storeID;
    r.url = false;
    r.password = QString();
    return r;
}

// Whether a change of the store's own record waits in the queue.
QCoro::Task<bool> changeWaiting(QString storeID)
{
    const QVariantList args{kTable, storeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT 1 FROM sync_history WHERE tableName = ? AND dataID = ?"), args);
    co_return !rows.isEmpty();
}

} // namespace

QCoro::Task<StoreModel::Rows> StoreModel::login(QString email, QString password, int mode)
{
    if (mode == 1 && email == kSavedSignIn) {
        const QVariantMap result = co_await KHTTP::getData(QStringLiteral("store/auth"));
        if (KHTTP::isSuccess(result))
            co_return serviceStore(result);
        // As for a typed sign-in: a service that answered and refused the
        // saved session (password changed, account removed) has the last
        // word; the local row only stands in while it cannot be reached.
        if (!isOffline(result))
            co_return std::nullopt;
        // The row of the saved session's store: the file may keep another
        // store's row whose change waits.
        co_return rowsOrNone(co_await DBHelper::rawQuery(
            QStringLiteral("SELECT * FROM stores WHERE storeID = "
                           "(SELECT userID FROM login WHERE userType = 'store' LIMIT 1)")));
    }

    const QVariantMap body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("login_store"), body);
    if (KHTTP::isSuccess(result))
        co_return serviceStore(result);
    // A service that answered and refused has the last word; the local
    // stored form only stands in while the service cannot be reached.
    if (!isOffline(result))
        co_return std::nullopt;

    // One stored form is checked, off the window's thread (one with the
    // strongest limits accepted takes about two seconds). The device may
    // keep another store's row of the same address whose change waits: the
    // row of the store whose owner signed in last is checked, else the row
    // written last.
    const QVariantList args{email, settings::value(settings::kLastStore)};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM stores WHERE email = ? "
                       "ORDER BY COALESCE(storeID = ?, 0) DESC, rowid DESC LIMIT 1"),
        args);
    if (rows.isEmpty())
        co_return std::nullopt;
    auto check =
        passwords::verifyAway(rows.first().value(QStringLiteral("password")).toString(), password);
    if (!co_await std::move(check))
        co_return std::nullopt;
    co_return rows;
}

QCoro::Task<StoreModel::Rows> StoreModel::getStore()
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("store/auth"));
    if (Rows rows = KHTTP::isSuccess(result) ? serviceStore(result) : std::nullopt)
        co_return rows;
    co_return co_await selectDB();
}

QCoro::Task<StoreModel::Rows> StoreModel::selectDB()
{
    co_return rowsOrNone(co_await DBHelper::rawQuery(QStringLiteral("SELECT * FROM stores")));
}

QCoro::Task<StoreModel::Rows> StoreModel::syncGetStore(QString storeID)
{
    const QVariantList args{storeID};
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM stores WHERE storeID = ?"), args));
}

QCoro::Task<StoreModel::Rows> StoreModel::backupRows(QString storeID)
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("store/auth"));
    if (Rows rows = KHTTP::isSuccess(result) ? serviceStore(result) : std::nullopt)
        co_return rows;
    co_return co_await syncGetStore(storeID);
}

QCoro::Task<qint64> StoreModel::insertDB(StoreSchema store)
{
    const QString storeID = text(store.storeID);
    const QString password = text(store.password);
    QVariantMap body = registrationFields(store);
    body.insert(QStringLiteral("password"), password);
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("create_store"), body);
    const bool queued = !KHTTP::isSuccess(result);
    if (queued) {
        // A refusal (the address is taken, the data is invalid) is final:
        // the store on this device stays as it was and nothing is queued.
        if (!isOffline(result))
            co_return 0;
        if (!password.isEmpty())
            co_await keepPendingPassword(kTable, storeID, password);
    }

    QVariantMap row{{QStringLiteral("storeID"), orNull(store.storeID)},
                    {QStringLiteral("storeName"), orNull(store.storeName)},
                    {QStringLiteral("owner"), orNull(store.owner)},
                    {QStringLiteral("email"), orNull(store.email)},
                    {QStringLiteral("password"), password.isEmpty()
                                                     ? orNull(std::optional<QString>())
                                                     : QVariant(passwords::hash(password))},
                    {QStringLiteral("createdAt"), orNull(store.createdAt)}};
    co_return co_await replaceRow(row, queued);
}

QCoro::Task<std::optional<QVariantMap>> StoreModel::refreshStoreDB(StoreSchema store)
{
    const QString storeID = text(store.storeID);
    const Rows previous = co_await syncGetStore(storeID);
    // A change made here that the service has not had yet is newer than the
    // service's copy: the row keeps it, and its replay sends it.
    bool keepLocal = false;
    if (previous)
        keepLocal = co_await changeWaiting(storeID);
    QVariantMap row = keepLocal ? previous->first() : signInColumns(store);
    if (hasPassword(store)) {
        row.insert(QStringLiteral("password"), passwords::hash(*store.password));
    } else {
        // The saved sign-in has no password: keep the stored form it had.
        row.insert(QStringLiteral("password"),
                   previous ? previous->first().value(QStringLiteral("password"))
                            : orNull(std::optional<QString>()));
    }
    co_await replaceRow(row);
    if (!keepLocal)
        co_return std::nullopt;
    co_return row;
}

QCoro::Task<int> StoreModel::updateDB(StoreSchema store)
{
    const QString storeID = text(store.storeID);
    QVariantMap body = profileFields(store, false);
    if (hasPassword(store))
        body.insert(QStringLiteral("password"), *store.password);
    QList<QPair<QString, QString>> files;
    QList<QPair<QString, QString>> webFiles;
    if (store.logoFile && !store.logoFile->isEmpty())
        files.append({QStringLiteral("logo"), *store.logoFile});
    if (store.logo && !store.logo->isEmpty())
        webFiles.append({QStringLiteral("logo"), *store.logo});
    const QVariantMap args{{QStringLiteral("storeID"), storeID}};

    // Stored with its queue entry first, then sent.
    QVariantMap row = body;
    row.insert(QStringLiteral("logo"), orNull(store.logo));
    if (hasPassword(store))
        row.insert(QStringLiteral("password"), passwords::hash(*store.password));
    DbBatch batch;
    batch.update(kTable, row, QStringLiteral("storeID = ?"), {storeID});
    StoredWrite entry(batch, kTable, storeID, QStringLiteral("update"));
    const StoredWithPassword stored =
        co_await storeWithPassword(batch, kTable, storeID, passwordOf(store));
    const QVariantList &results = stored.results;
    entry.stored(results);
    const QVariantMap reply =
        co_await KHTTP::postWithFiles(QStringLiteral("store/update"), body, args, files, webFiles);
    co_await entry.settle(reply, Pictures::Yes);
    // The service has the newest password: an older one waiting for a
    // replay must not overwrite it later.
    if (entry.ended() && hasPassword(store))
        co_await dropPendingPassword(kTable, storeID);
    co_return results.first().toInt();
}

QVariantMap StoreModel::restoreRow(const StoreSchema &store)
{
    QVariantMap row = store.toMap();
    row.insert(QStringLiteral("password"), orNull(storedFormOf(store.password)));
    return row;
}

QCoro::Task<std::optional<qint64>> StoreModel::getVisits()
{
    const QVariantMap result = co_await KHTTP::getData(QStringLiteral("store/visits"));
    if (!KHTTP::isSuccess(result))
        co_return std::nullopt;
    bool ok = false;
    const qint64 visits = result.value(QStringLiteral("data")).toLongLong(&ok);
    co_return ok ? std::optional<qint64>(visits) : std::nullopt;
}

QCoro::Task<bool> StoreModel::sendEmailAddress(QString email)
{
    const QVariantMap body{{QStringLiteral("email"), email}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("store/password/forgot"), body);
    co_return KHTTP::isSuccess(result) && result.value(QStringLiteral("data")).toBool();
}

QCoro::Task<bool> StoreModel::resetPassword(QString password, QString resetCode)
{
    const QVariantMap body{{QStringLiteral("password"), password},
                           {QStringLiteral("resetCode"), resetCode}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("store/password/reset"), body);
    co_return KHTTP::isSuccess(result) && result.value(QStringLiteral("data")).toBool();
}

QCoro::Task<bool> StoreModel::sendFeedback(QString message)
{
    const QVariantMap body{{QStringLiteral("message"), message}};
    co_return KHTTP::isSuccess(co_await KHTTP::post(QStringLiteral("feedback"), body));
}

QCoro::Task<bool> StoreModel::syncData(QString action, QString dataID)
{
    const Rows rows = co_await syncGetStore(dataID);
    if (!rows)
        co_return true; // nothing left to send
    // A registration not yet sent, then a profile change, is queued as the
    // change: its refusal sends the registration.
    co_return co_await replayWrite<StoreModel>(action, replayRecord(rows->first()));
}

QCoro::Task<record_access::Sent> StoreModel::syncInsert(StoreSchema store)
{
    const QString storeID = text(store.storeID);
    QVariantMap body = registrationFields(store);
    const std::optional<QString> password = co_await pendingPassword(kTable, storeID);
    if (password)
        body.insert(QStringLiteral("password"), *password);
    const record_access::Sent sent =
        record_access::sentOf(co_await KHTTP::post(QStringLiteral("create_store"), body), u"Store");
    if (sent.taken && password)
        co_await dropPendingPassword(kTable, storeID);
    co_return sent;
}

QCoro::Task<record_access::Sent> StoreModel::syncUpdate(StoreSchema store)
{
    const QString storeID = text(store.storeID);
    QVariantMap body = profileFields(store, true);
    const std::optional<QString> password = co_await pendingPassword(kTable, storeID);
    if (password)
        body.insert(QStringLiteral("password"), *password);
    Files webFiles;
    if (store.logo && !store.logo->isEmpty())
        webFiles.append({QStringLiteral("logo"), *store.logo});
    const QVariantMap args{{QStringLiteral("storeID"), storeID}};
    const QList<QPair<QString, std::optional<QString>>> pictures{
        {QStringLiteral("logo"), store.logo}};
    const QVariantMap result = co_await postWithStoredPictures(QStringLiteral("store/update"), body,
                                                               args, pictures, webFiles);
    const bool accepted = KHTTP::isSuccess(result);
    if (accepted && password)
        co_await dropPendingPassword(kTable, storeID);
    co_return record_access::sentOf(result, u"Store");
}
