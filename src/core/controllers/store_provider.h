#pragma once

#include "controllers/change_notifier.h"
#include "schema/store_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// The current store and the owner sign-in, registration, profile save and
// the store's service requests.
class StoreProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // The current store; null while nobody is signed in.
    std::shared_ptr<StoreSchema> store;

    // The current store, or a new empty record while none is known. Reading
    // it never makes a store current: only a sign-in does.
    std::shared_ptr<StoreSchema> fetchCacheStore() const
    {
        return store ? store : std::make_shared<StoreSchema>();
    }
    // Reloads the current store from its local row; nothing while nobody is signed in.
    QCoro::Task<> fetchStore();
    // The store of the session's token (else the local row) becomes current.
    // Reads the store again: the row of `storeID` (an employee signing in),
    // else of the store shown.
    QCoro::Task<> getStore(QString storeID = {});
    // Owner sign-in: mode 0 from the form, mode 1 with "loggedIn" and no
    // password for the saved sign-in. 1 when signed in, 0 when not.
    QCoro::Task<int> login(QString email, QString password, int mode);
    // Registration: stamps createdAt and a new storeID on the caller's record.
    // Does not sign anyone in. Below 1 when the service refused it.
    QCoro::Task<qint64> insert(std::shared_ptr<StoreSchema> record);
    // Profile save: stamps updatedAt on the caller's record.
    QCoro::Task<int> update(std::shared_ptr<StoreSchema> record);

    QCoro::Task<QList<QVariantMap>> selectDB();
    QCoro::Task<QList<QVariantMap>> selectStore();
    QCoro::Task<qint64> getVisits();
    QCoro::Task<bool> sendFeedback(QString message);
    QCoro::Task<bool> sendEmailAddress(QString email);
    QCoro::Task<bool> resetPassword(QString password, QString resetCode);

    void clearSession() override;
};
