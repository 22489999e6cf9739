#pragma once

#include "models/record_access.h"
#include "schema/store_schema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The store of this installation: its one local row of `stores` and the
// store endpoints of the web service. Writes the service did not take wait
// in the sync queue; reads fall back to the local row.
class StoreModel
{
public:
    StoreModel() = delete;

    using Rows = std::optional<QList<QVariantMap>>;
    // E-mail text of the saved sign-in at start-up.
    static inline const QString kSavedSignIn = QStringLiteral("loggedIn");

    // The store maps for a sign-in. Mode 1 with the e-mail "loggedIn" renews
    // the saved session (the service's store of the token, else the local
    // row); anything else is a typed sign-in, checked against the local
    // stored form only when the service cannot be reached.
    static QCoro::Task<Rows> login(QString email, QString password, int mode = 0);
    static QCoro::Task<Rows> getStore();
    static QCoro::Task<Rows> selectDB();
    static QCoro::Task<Rows> syncGetStore(QString storeID);
    // The store's record for a backup: the service's, else its local row
    // only (the file may keep other stores' rows).
    static QCoro::Task<Rows> backupRows(QString storeID);

    // Registration. Completes with the local rowid, or 0 when the service
    // refused it (then nothing changes here).
    static QCoro::Task<qint64> insertDB(StoreSchema store);
    // After a sign-in: the row now holds this store, as the service has it
    // unless a change of it made here still waits in the queue. Completes
    // with the row as stored when it kept such a change; none otherwise.
    static QCoro::Task<std::optional<QVariantMap>> refreshStoreDB(StoreSchema store);
    // Profile save; completes with the number of local rows updated.
    static QCoro::Task<int> updateDB(StoreSchema store);
    // The row a restored record becomes (a restore of a backup file writes it
    // on its own connection, see DBHelper::replaceStoreRows).
    static QVariantMap restoreRow(const StoreSchema &record);

    static QCoro::Task<std::optional<qint64>> getVisits();
    static QCoro::Task<bool> sendEmailAddress(QString email);
    static QCoro::Task<bool> resetPassword(QString password, QString resetCode);
    static QCoro::Task<bool> sendFeedback(QString message);

    // Replay of a queued write; true when nothing is left to send.
    static QCoro::Task<bool> syncData(QString action, QString dataID);
    static QCoro::Task<record_access::Sent> syncInsert(StoreSchema store);
    static QCoro::Task<record_access::Sent> syncUpdate(StoreSchema store);
};
