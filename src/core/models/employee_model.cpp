#include "models/employee_model.h"

#include "helper/func_helper.h"

#include "helper/db_helper.h"
#include "helper/khttp.h"
#include "helper/passwords.h"
#include "helper/uuid.h"
#include "models/record_access.h"

#include <QDebug>
#include <QSet>

using namespace record_access;

namespace {

const QString kTable = QStringLiteral("employees");
const QString kStoreEmployees = QStringLiteral("select_store_employees");
const QString kWhere = QStringLiteral("employeeID = ? AND storeID = ?");
const QString kPicturePart = QStringLiteral("profileImageFile");

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

bool hasPassword(const EmployeeSchema &e)
{
    return e.password && !e.password->isEmpty();
}

// The password a replay of the write has to send, if the write sets one.
std::optional<QString> passwordOf(const EmployeeSchema &e)
{
    return hasPassword(e) ? e.password : std::nullopt;
}

// The local column keeps the stored form of the password, blanks trimmed.
QString storedForm(const QString &typed)
{
    return passwords::hash(typed.trimmed());
}

// The nine flags as the service's forms take them: decimal text, "0" when absent.
void putFlags(QVariantMap &map, const EmployeeSchema &e)
{
    for (const EmployeeFlag &f : employeeFlags())
        map.insert(QLatin1String(f.column), QString::number((e.*f.field).value_or(0)));
}

// The account fields every add and update sends.
QVariantMap accountFields(const EmployeeSchema &e)
{
    QVariantMap map{{QStringLiteral("employee"), text(e.employeeName)},
                    {QStringLiteral("mobile"), text(e.mobile)},
                    {QStringLiteral("address"), text(e.address)},
                    {QStringLiteral("gender"), text(e.gender)},
                    {QStringLiteral("email"), text(e.email)}};
    putFlags(map, e);
    return map;
}

Files pickedFiles(const EmployeeSchema &e)
{
    if (e.profileImageFile && !e.profileImageFile->isEmpty())
        return {{kPicturePart, *e.profileImageFile}};
    return {};
}

Files pictureTexts(const EmployeeSchema &e)
{
    if (e.profileImage && !e.profileImage->isEmpty())
        return {{kPicturePart, *e.profileImage}};
    return {};
}

// The nine flags of a column map (the service's or a local row), as whole numbers.
QVariantMap flagColumns(const QVariantMap &row)
{
    const EmployeeSchema e = EmployeeSchema::fromMap(row);
    QVariantMap flags;
    for (const EmployeeFlag &f : employeeFlags())
        flags.insert(QLatin1String(f.column), (e.*f.field).value_or(0));
    return flags;
}

void takeFlags(EmployeeSchema &e, const QVariantMap &row)
{
    const EmployeeSchema from = EmployeeSchema::fromMap(row);
    for (const EmployeeFlag &f : employeeFlags())
        e.*f.field = (from.*f.field).value_or(0);
}

std::optional<QVariantMap> rowOf(const QList<QVariantMap> &rows, const QString &employeeID)
{
    for (const QVariantMap &row : rows) {
        if (row.value(QStringLiteral("employeeID")).toString() == employeeID)
            return row;
    }
    return std::nullopt;
}

// The table name of the change of this employee that waits in the sync
// queue; empty when none waits.
QCoro::Task<QString> queuedAs(QString employeeID)
{
    const QVariantList args{employeeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT tableName FROM sync_history WHERE dataID = ? "
                       "ORDER BY syncID DESC LIMIT 1"),
        args);
    co_return rows.isEmpty() ? QString()
                             : rows.first().value(QStringLiteral("tableName")).toString();
}

// The IDs of the employees whose own change still waits in the sync queue.
QCoro::Task<QSet<QString>> waitingIDs()
{
    const QVariantList args{kTable};
    const QList<QVariantMap> waiting = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT dataID FROM sync_history WHERE tableName = ?"), args);
    QSet<QString> pending;
    for (const QVariantMap &row : waiting)
        pending.insert(row.value(QStringLiteral("dataID")).toString());
    co_return pending;
}

// The service's rows are the newest word on who may do what: each listed
// employee's local row takes their nine flags, so that a right revoked
// elsewhere is revoked here too (an offline sign-in, a replay). With
// `wholeStore`, the rows are that store's whole staff: a stored row of it
// they do not list was deleted elsewhere and keeps no right. A row whose
// own change (added, deleted, rights set on this device) still waits in the
// queue keeps its flags: that change is newer than the service's copy. So
// does an unlisted one a restore here brought back after this device's
// delete: the service lacks them for that delete, and their rights here go
// to it with their next change. One the service lists holds no such mark any
// more: a later "not held" means deleted on another device.
// Returns the IDs of the rows kept so.
QCoro::Task<QSet<QString>> keepServiceRights(QList<QVariantMap> rows,
                                             std::optional<QString> wholeStore = std::nullopt)
{
    auto reading = waitingIDs();
    QSet<QString> pending = co_await reading;
    DbBatch batch;
    QSet<QString> listed;
    for (const QVariantMap &row : rows) {
        const QString employeeID = row.value(QStringLiteral("employeeID")).toString();
        listed.insert(employeeID);
        if (employeeID.isEmpty())
            continue;
        batch.delete_(QStringLiteral("restored_employees"), QStringLiteral("employeeID = ?"),
                      {employeeID});
        if (pending.contains(employeeID))
            continue;
        batch.update(kTable, flagColumns(row), QStringLiteral("employeeID = ?"), {employeeID});
    }
    if (wholeStore) {
        const QVariantList args{*wholeStore};
        const QList<QVariantMap> stored = co_await DBHelper::rawQuery(
            QStringLiteral("SELECT employeeID, employeeID IN (SELECT employeeID FROM "
                           "restored_employees) AS restored FROM employees WHERE storeID = ?"),
            args);
        for (const QVariantMap &row : stored) {
            const QString employeeID = row.value(QStringLiteral("employeeID")).toString();
            if (listed.contains(employeeID) || pending.contains(employeeID))
                continue;
            if (row.value(QStringLiteral("restored")).toBool()) {
                pending.insert(employeeID);
                continue;
            }
            batch.update(kTable, flagColumns({}), kWhere, {employeeID, *wholeStore});
        }
    }
    if (!batch.isEmpty())
        co_await DBHelper::transaction(batch);
    co_return pending;
}

// The flags a profile save writes: those of the change still waiting here,
// else the service's current record, else the stored row (offline), else
// none granted. Never the copy the screen has held since it was loaded.
QCoro::Task<> takeCurrentRights(EmployeeSchema *employee, QString waiting)
{
    const QString employeeID = text(employee->employeeID);
    if (waiting != kTable) {
        const QVariantMap answer = co_await KHTTP::getData(kStoreEmployees);
        // A list of another shape counts as a refused read: the stored row stands in.
        const Rows rows = KHTTP::isSuccess(answer) ? dataList(answer) : std::nullopt;
        if (rows) {
            co_await keepServiceRights(*rows);
            if (const std::optional<QVariantMap> row = rowOf(*rows, employeeID)) {
                takeFlags(*employee, *row);
                co_return;
            }
        }
    }
    const QVariantList args{employeeID};
    const QList<QVariantMap> stored = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM employees WHERE employeeID = ?"), args);
    takeFlags(*employee, stored.isEmpty() ? QVariantMap() : stored.first());
}

// A record as the replay sends it, from its local row.
EmployeeSchema replayRecord(const QVariantMap &row)
{
    EmployeeSchema r = EmployeeSchema::fromMap(row);
    r.lastLogin.reset();
    r.password = QString();
    r.url = false;
    r.jwt.reset();
    return r;
}

// A multipart replay with the stored picture rebuilt as a file.
QCoro::Task<QVariantMap> sendWithPicture(QString path, QVariantMap fields, QVariantMap args,
                                         EmployeeSchema e)
{
    const QList<QPair<QString, std::optional<QString>>> pictures{{kPicturePart, e.profileImage}};
    co_return co_await postWithStoredPictures(path, fields, args, pictures, pictureTexts(e));
}

// The add of an employee as the replay sends it, with the password a queued
// write still has to send; the service's answer.
QCoro::Task<QVariantMap> sendAdd(EmployeeSchema employee)
{
    const QString employeeID = text(employee.employeeID);
    QVariantMap fields = accountFields(employee);
    fields.insert(QStringLiteral("employeeID"), employeeID);
    fields.insert(QStringLiteral("storeID"), text(employee.storeID));
    fields.insert(QStringLiteral("createdAt"), text(employee.createdAt));
    const std::optional<QString> password = co_await pendingPassword(kTable, employeeID);
    if (password)
        fields.insert(QStringLiteral("password"), *password);
    const QVariantMap result =
        co_await sendWithPicture(QStringLiteral("employee/add"), fields, QVariantMap(), employee);
    if (KHTTP::isSuccess(result) && password)
        co_await dropPendingPassword(kTable, employeeID);
    co_return result;
}

// Whether a restore on this device brought the employee back after this
// device had deleted them (restored_employees): the service lacks them for
// that delete, and a change of them goes to it as an add. Any other employee
// the service lacks was deleted on another device.
QCoro::Task<bool> restoredHere(QString employeeID)
{
    const QVariantList args{employeeID};
    const QList<QVariantMap> rows = co_await DBHelper::rawQuery(
        QStringLiteral("SELECT 1 FROM restored_employees WHERE employeeID = ?"), args);
    co_return !rows.isEmpty();
}

// The service holds the employee (it took a change of them) or they are
// deleted here: a later "not held" means deleted on another device.
DbBatch forgetRestored(const QString &employeeID)
{
    DbBatch batch;
    batch.delete_(QStringLiteral("restored_employees"), QStringLiteral("employeeID = ?"),
                  {employeeID});
    return batch;
}

// A change of the employee the service took.
QCoro::Task<bool> noteTaken(bool sent, QString employeeID)
{
    if (sent)
        co_await DBHelper::transaction(forgetRestored(employeeID));
    co_return sent;
}

} // namespace

QCoro::Task<QVariantMap> EmployeeModel::insertDB(EmployeeSchema employee)
{
    const QString employeeID = UUID::getID();
    QVariantMap fields = accountFields(employee);
    fields.insert(QStringLiteral("employeeID"), employeeID);
    fields.insert(QStringLiteral("storeID"), text(employee.storeID));
    fields.insert(QStringLiteral("createdAt"), nowText());
    if (hasPassword(employee))
        fields.insert(QStringLiteral("password"), *employee.password);
    const Files files = pickedFiles(employee);
    const Files webFiles = pictureTexts(employee);

    QVariantMap row = fields;
    row.insert(QStringLiteral("profileImage"), orNull(employee.profileImage));
    if (hasPassword(employee))
        row.insert(QStringLiteral("password"), storedForm(*employee.password));
    DbBatch batch;
    batch.insert(kTable, row);
    StoredWrite entry(batch, kTable, employeeID, QStringLiteral("insert"));
    const StoredWithPassword stored =
        co_await storeWithPassword(batch, kTable, employeeID, passwordOf(employee));
    const QVariantList &results = stored.results;
    entry.stored(results);
    const QVariantMap answer = co_await KHTTP::postWithFiles(QStringLiteral("employee/add"), fields,
                                                             QVariantMap(), files, webFiles);
    co_await entry.settle(answer, Pictures::Yes);
    if (entry.ended() && hasPassword(employee))
        co_await dropPendingPassword(kTable, employeeID);
    const bool written = results.first().toLongLong() > 0;
    co_return QVariantMap{
        {QStringLiteral("status"), written},
        {QStringLiteral("response"),
         written ? QString() : QStringLiteral("An error occured while adding employee")}};
}

QCoro::Task<QVariantMap> EmployeeModel::updateDB(EmployeeSchema employee)
{
    co_return co_await writeUpdate(employee, kTable);
}

QCoro::Task<QVariantMap> EmployeeModel::updateProfileDB(EmployeeSchema employee)
{
    const QString waiting = co_await queuedAs(text(employee.employeeID));
    co_await takeCurrentRights(&employee, waiting);
    // Queued as a profile save unless a change of this employee's rights (or
    // the add) already waits: that entry then carries both.
    const QString queue = waiting == kTable ? kTable : kProfileQueue;
    co_return co_await writeUpdate(employee, queue);
}

QCoro::Task<QVariantMap> EmployeeModel::writeUpdate(EmployeeSchema employee, QString queue)
{
    const QString employeeID = text(employee.employeeID);
    const QString storeID = text(employee.storeID);
    QVariantMap fields = accountFields(employee);
    fields.insert(QStringLiteral("updatedAt"), nowText());
    if (hasPassword(employee))
        fields.insert(QStringLiteral("password"), *employee.password);
    const QVariantMap args{{QStringLiteral("employeeID"), employeeID},
                           {QStringLiteral("storeID"), storeID}};
    const Files files = pickedFiles(employee);
    const Files webFiles = pictureTexts(employee);

    QVariantMap row = fields;
    row.insert(QStringLiteral("profileImage"), orNull(employee.profileImage));
    if (hasPassword(employee))
        row.insert(QStringLiteral("password"), storedForm(*employee.password));
    DbBatch batch;
    batch.update(kTable, row, kWhere, {employeeID, storeID});
    StoredWrite entry(batch, queue, employeeID, QStringLiteral("update"));
    const StoredWithPassword stored =
        co_await storeWithPassword(batch, kTable, employeeID, passwordOf(employee));
    const QVariantList &results = stored.results;
    entry.stored(results);
    // Deleted here (its delete queued or gone): nothing is stored or sent, and
    // no password waits for a replay.
    if (results.first().toInt() == 0 && !entry.queued()) {
        co_await putBackPendingPassword(kTable, employeeID, stored);
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"),
                               QStringLiteral("This employee was deleted on this device")}};
    }
    // A refused update stays queued even when it names the picture.
    QString refusal;
    QVariantMap answer = co_await KHTTP::postWithFiles(QStringLiteral("employee/update"), fields,
                                                       args, files, webFiles, &refusal);
    if (!refusal.isEmpty())
        answer.insert(QStringLiteral("refusal"), refusal);
    // Brought back by a restore here after the service took this device's
    // delete: the service holds them once the save has gone as an add (now,
    // or with the pass), with no password unless one is set or waits.
    bool withoutPassword = false;
    if (!KHTTP::isSuccess(answer) && co_await restoredHere(employeeID)) {
        withoutPassword = !hasPassword(employee) && !(co_await pendingPassword(kTable, employeeID));
        const Rows rows = co_await syncSelectEmployee(employeeID);
        if (rows && sentOf(answer, u"Employee").refusal == Sent::Refusal::NotHeld)
            answer = co_await sendAdd(replayRecord(rows->first()));
    }
    entry.endWith(forgetRestored(employeeID));
    co_await entry.settle(answer, Pictures::No);
    // The service has the newest password: an older one waiting for a
    // replay must not overwrite it later.
    if (entry.ended() && hasPassword(employee))
        co_await dropPendingPassword(kTable, employeeID);
    const bool ran = results.first().toInt() >= 0;
    QString response = ran ? QStringLiteral("Update successful")
                           : QStringLiteral("An error occured while updating employee");
    if (ran && withoutPassword)
        response += QStringLiteral(". This employee has no password on the service yet: set one "
                                   "before they sign in online.");
    co_return QVariantMap{{QStringLiteral("status"), ran},
                          {QStringLiteral("response"), response},
                          {QStringLiteral("notice"), ran && withoutPassword}};
}

QCoro::Task<record_access::DeleteOutcome> EmployeeModel::deleteDB(QString storeID,
                                                                  QString employeeID)
{
    const DeleteOutcome outcome =
        co_await deleteRecord(kTable, QStringLiteral("delete_employee"),
                              QStringLiteral("employeeID"), storeID, employeeID);
    co_await dropPendingPassword(kTable, employeeID);
    if (outcome.removed > 0)
        co_await DBHelper::transaction(forgetRestored(employeeID));
    co_return outcome;
}

QCoro::Task<EmployeeModel::Rows> EmployeeModel::selectDB(QString storeID)
{
    auto listing = selectListingDB(storeID);
    Listing listed = co_await listing;
    co_return std::move(listed.rows);
}

namespace {

const QString kStoreRows = QStringLiteral("SELECT * FROM employees WHERE storeID = ?");

// The service's list without passwords, its flags kept by the local rows;
// none when the service does not answer with one.
QCoro::Task<std::optional<EmployeeModel::Listing>> serviceListing(QString storeID)
{
    const QVariantMap answer = co_await KHTTP::getData(kStoreEmployees);
    EmployeeModel::Rows listed = KHTTP::isSuccess(answer) ? dataList(answer) : std::nullopt;
    if (!listed)
        co_return std::nullopt;
    QList<QVariantMap> rows = std::move(*listed);
    for (QVariantMap &row : rows)
        row = withoutPassword(std::move(row));
    auto keeping = keepServiceRights(rows, storeID);
    EmployeeModel::Listing service;
    service.waiting = co_await keeping;
    service.rows = std::move(rows);
    service.fromService = true;
    co_return service;
}

} // namespace

QCoro::Task<EmployeeModel::Listing> EmployeeModel::selectListingDB(QString storeID)
{
    if (std::optional<Listing> service = co_await serviceListing(storeID))
        co_return std::move(*service);
    const QVariantList args{storeID};
    auto reading = DBHelper::rawQuery(kStoreRows, args);
    Listing local;
    local.rows = rowsOrNone(co_await reading);
    co_return local;
}

QCoro::Task<record_access::TableSource> EmployeeModel::selectSource(QString storeID)
{
    if (std::optional<Listing> service = co_await serviceListing(storeID))
        co_return record_access::TableSource{std::move(service->rows), {}, {}};
    co_return record_access::TableSource{std::nullopt, kStoreRows, {storeID}};
}

QCoro::Task<EmployeeModel::Rows> EmployeeModel::selectForLoginDB(QString email, QString password)
{
    const QVariantMap body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password}};
    const QVariantMap result = co_await KHTTP::post(QStringLiteral("login_employee"), body);
    if (KHTTP::isSuccess(result)) {
        // A success without the employee's object counts as a refusal.
        const QVariant data = result.value(QStringLiteral("data"));
        if (data.typeId() != QMetaType::QVariantMap)
            co_return std::nullopt;
        const QList<QVariantMap> rows{withoutPassword(data.toMap())};
        co_await keepServiceRights(rows);
        co_return rows;
    }
    // A service that answered and refused has the last word; the local
    // rows only stand in while it cannot be reached.
    if (!isOffline(result))
        co_return std::nullopt;
    const QVariantList args{email};
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM employees WHERE email = ?"), args));
}

QCoro::Task<> EmployeeModel::updateLastLogin(EmployeeSchema employee)
{
    const QString lastLogin = nowText();
    const QString employeeID = text(employee.employeeID);
    const QString storeID = text(employee.storeID);
    const QVariantMap body{{QStringLiteral("lastLogin"), lastLogin}};
    const QVariantMap args{{QStringLiteral("storeID"), storeID},
                           {QStringLiteral("employeeID"), employeeID}};
    // A stamp the service missed is not worth a queue entry.
    co_await KHTTP::post(QStringLiteral("login_employee_update"), body, args);
    const QVariantMap row{{QStringLiteral("lastLogin"), lastLogin}};
    const QVariantList whereArgs{employeeID, storeID};
    co_await DBHelper::update(kTable, row, kWhere, whereArgs);
}

QVariantMap EmployeeModel::restoreRow(const EmployeeSchema &e)
{
    QVariantMap row = e.toMap();
    row.insert(QStringLiteral("password"), orNull(storedFormOf(e.password)));
    return row;
}

QCoro::Task<bool> EmployeeModel::syncData(QString action, QString dataID)
{
    const Rows rows = co_await syncSelectEmployee(dataID);
    if (!rows) {
        if (action != QLatin1String("delete"))
            co_return true; // nothing left to send
        // The delete took the row with it: send it for the store it was made in.
        const QString storeID = func_helper::syncStoreID();
        if (storeID.isEmpty())
            co_return false;
        EmployeeSchema gone;
        gone.employeeID = dataID;
        gone.storeID = storeID;
        co_return co_await syncDelete(gone);
    }
    const EmployeeSchema record = replayRecord(rows->first());
    if (action == QLatin1String("delete"))
        co_return co_await syncDelete(record);
    // An account the service no longer holds was deleted on another device
    // (the queue keeps an account's add until it has arrived): a change to it
    // must never bring it back, so an update goes as an update only, and one
    // the service answers "Employee not found" can never be sent. Only one a
    // restore here brought back after this device's delete goes as an add.
    // An add the service already holds goes as an update.
    if (action == QLatin1String("update")) {
        const record_access::Sent sent = co_await syncUpdate(record);
        if (sent.refusal != record_access::Sent::Refusal::NotHeld)
            co_return co_await noteTaken(sent.taken, dataID);
        if (!(co_await restoredHere(dataID))) {
            qWarning().noquote() << "sync: the change of employee" << dataID
                                 << "is dropped: the service has no such employee";
            co_return true;
        }
        if (!func_helper::syncPassStore())
            co_return false;
        co_return co_await noteTaken((co_await syncInsert(record)).taken, dataID);
    }
    co_return co_await noteTaken(co_await replayWrite<EmployeeModel>(action, record), dataID);
}

QCoro::Task<bool> EmployeeModel::syncProfile(QString action, QString dataID)
{
    if (action != QLatin1String("update"))
        co_return co_await syncData(action, dataID);
    const Rows rows = co_await syncSelectEmployee(dataID);
    if (!rows)
        co_return true; // nothing left to send
    // The profile fields as stored now, the rights as the service holds them now.
    const QVariantMap answer = co_await KHTTP::getData(kStoreEmployees);
    const Rows listed = KHTTP::isSuccess(answer) ? dataList(answer) : std::nullopt;
    // The list is the staff of the pass's session only while that session
    // lasts: after a sign-out it may be the next store's, read with its token.
    const std::optional<QString> passStore = func_helper::syncPassStore();
    if (!listed || !passStore)
        co_return false;
    co_await keepServiceRights(*listed);
    const std::optional<QVariantMap> current = rowOf(*listed, dataID);
    if (!current) {
        // The list names the signed-in store's staff only: an employee of
        // another store of this device waits for that store's sign-in.
        const QString storeID = rows->first().value(QStringLiteral("storeID")).toString();
        if (storeID != *passStore)
            co_return false;
        // Brought back by a restore here: added, with the rights as stored.
        if (co_await restoredHere(dataID)) {
            if (!func_helper::syncPassStore())
                co_return false;
            const record_access::Sent sent = co_await syncInsert(replayRecord(rows->first()));
            co_return co_await noteTaken(sent.taken, dataID);
        }
        // Deleted on another device: the save can never be sent, and waiting
        // would read the whole list again at every pass.
        qWarning().noquote() << "sync: the profile save of employee" << dataID
                             << "is dropped: the service has no such employee";
        co_return true;
    }
    if (!func_helper::syncPassStore())
        co_return false; // the session ended while the rights were kept
    EmployeeSchema record = replayRecord(rows->first());
    takeFlags(record, *current);
    co_return co_await noteTaken((co_await syncUpdate(record)).taken, dataID);
}

QCoro::Task<EmployeeModel::Rows> EmployeeModel::syncSelectEmployee(QString employeeID)
{
    const QVariantList args{employeeID};
    co_return rowsOrNone(co_await DBHelper::rawQuery(
        QStringLiteral("SELECT * FROM employees WHERE employeeID = ?"), args));
}

QCoro::Task<record_access::Sent> EmployeeModel::syncInsert(EmployeeSchema employee)
{
    co_return record_access::sentOf(co_await sendAdd(employee), u"Employee");
}

QCoro::Task<record_access::Sent> EmployeeModel::syncUpdate(EmployeeSchema employee)
{
    const QString employeeID = text(employee.employeeID);
    QVariantMap fields = accountFields(employee);
    fields.insert(QStringLiteral("profileImage"), text(employee.profileImage));
    fields.insert(QStringLiteral("updatedAt"), text(employee.updatedAt));
    const std::optional<QString> password = co_await pendingPassword(kTable, employeeID);
    if (password)
        fields.insert(QStringLiteral("password"), *password);
    const QVariantMap args{{QStringLiteral("employeeID"), employeeID},
                           {QStringLiteral("storeID"), text(employee.storeID)}};
    const QVariantMap result =
        co_await sendWithPicture(QStringLiteral("employee/update"), fields, args, employee);
    const bool accepted = KHTTP::isSuccess(result);
    if (accepted && password)
        co_await dropPendingPassword(kTable, employeeID);
    co_return record_access::sentOf(result, u"Employee");
}

QCoro::Task<bool> EmployeeModel::syncDelete(EmployeeSchema employee)
{
    const QVariantMap body{{QStringLiteral("storeID"), text(employee.storeID)},
                           {QStringLiteral("employeeID"), text(employee.employeeID)}};
    co_return co_await record_access::replayDelete(QStringLiteral("delete_employee"), body,
                                                   QStringLiteral("Employee"));
}
