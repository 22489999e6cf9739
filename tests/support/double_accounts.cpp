/*
 * Registers handlers for store and employee accounts on a ServiceDouble. Each handler reads form
 * fields, finds a record by email or by id, and answers with ok or refused. A login hands out a
 * token from issueToken. Later requests send that token back, and tokenUser maps it to the user's
 * id. storeOfToken turns that id into a store id, which decides what a caller may list or change.
 * addAccountEndpoints is the one entry point outside this file, and it registers both groups.
 */
#include "service_double.h"

// The store and employee endpoints: sign-in with tokens, registration,
// profile and employee writes, password recovery, feedback and visits.
// Records live in records["stores"] and records["employees"]; the double
// keeps passwords as typed (it stands in for the service, which checks them)
// and, like a careless service, echoes them in its answers.
namespace {

using Request = ServiceDouble::Request;

QString field(const Request &r, const char *name)
{
    // A missing form field reads as an empty string, and the handlers treat that as absent.
    return r.form.value(QLatin1String(name)).toString();
}

QString tokenOf(const Request &r)
{
    // The token is read from a request header named "token". The login answers hand the token out
    // under "jwt".
    return r.header(QStringLiteral("token"));
}

// The store a token belongs to: the store itself, or an employee's store.
QString storeOfToken(ServiceDouble &s, const Request &r)
{
    // Stores are checked before employees, so an id found in both tables counts as a store. A user
    // found in neither table yields an empty string.
    const QString user = s.tokenUser(tokenOf(r));
    if (s.records[QStringLiteral("stores")].contains(user))
        return user;
    return s.records[QStringLiteral("employees")]
        .value(user)
        .value(QStringLiteral("storeID"))
        .toString();
}

QString findByEmail(const QMap<QString, QVariantMap> &table, const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value().value(QStringLiteral("email")).toString().trimmed().toLower() == wanted)
            return it.key();
    }
    return {};
}

// Copies the text fields of a request into a record, the identifiers aside.
void takeFields(QVariantMap &record, const Request &r, const QStringList &skip = {})
{
    // Form fields overwrite what the record already held, so a write changes only the fields it
    // sends. Names listed in skip keep their old values.
    for (auto it = r.form.cbegin(); it != r.form.cend(); ++it) {
        if (!skip.contains(it.key()))
            record.insert(it.key(), it.value());
    }
    // A part "image" with file "a.jpg" is stored as image = "uploaded:a.jpg". Parts without a file
    // name are dropped.
    for (const auto &part : r.parts) {
        if (!part.fileName.isEmpty())
            record.insert(part.name, QStringLiteral("uploaded:") + part.fileName);
    }
}

void addStoreEndpoints(ServiceDouble &service)
{
    service.on(
        QStringLiteral("POST"), QStringLiteral("login_store"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            auto &stores = s.records[QStringLiteral("stores")];
            const QString id = findByEmail(stores, field(r, "email"));
            // An unknown email and a wrong password give the same refusal.
            if (id.isEmpty() ||
                stores[id].value(QStringLiteral("password")).toString() != field(r, "password"))
                return ServiceDouble::refused(QStringLiteral("Email/Password incorrect"));
            // The answer is a copy of the store record with the new token added as "jwt". The
            // stored record does not gain the token.
            QVariantMap data = stores[id];
            data.insert(QStringLiteral("jwt"), s.issueToken(id));
            return ServiceDouble::ok(data);
        },
        false);

    service.on(QStringLiteral("GET"), QStringLiteral("store/auth"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // An employee's token resolves to the employee's store, so it passes this check
                   // and receives the store's record.
                   const QString id = storeOfToken(s, r);
                   if (!s.records[QStringLiteral("stores")].contains(id))
                       return ServiceDouble::refused(QStringLiteral("Unauthorized"));
                   return ServiceDouble::ok(s.records[QStringLiteral("stores")][id]);
               });

    service.on(
        QStringLiteral("POST"), QStringLiteral("create_store"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            auto &stores = s.records[QStringLiteral("stores")];
            const QString id = field(r, "storeID");
            if (id.isEmpty() || field(r, "email").isEmpty())
                return ServiceDouble::refused(QStringLiteral("Invalid data"));
            const QString other = findByEmail(stores, field(r, "email"));
            // An email held by a different store is refused. The same storeID may be sent again,
            // and its new fields are merged into the existing record.
            if (!other.isEmpty() && other != id)
                return ServiceDouble::refused(QStringLiteral("Email already exists"));
            // For a new id, value returns an empty map, so takeFields builds the record from
            // nothing.
            QVariantMap record = stores.value(id);
            takeFields(record, r);
            stores[id] = record;
            return ServiceDouble::ok(true, QStringLiteral("Store created"));
        },
        false);

    service.on(QStringLiteral("POST"), QStringLiteral("store/update"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   auto &stores = s.records[QStringLiteral("stores")];
                   const QString id = field(r, "storeID");
                   // Only a token that resolves to this store passes, whether it is the store's
                   // own token or one of its employees'. An unknown store and a mismatched token
                   // get the same refusal.
                   if (!stores.contains(id) || storeOfToken(s, r) != id)
                       return ServiceDouble::refused(QStringLiteral("Store not found"));
                   // storeID is skipped, so the record keeps its key field.
                   takeFields(stores[id], r, {QStringLiteral("storeID")});
                   return ServiceDouble::ok(true);
               });

    service.on(QStringLiteral("GET"), QStringLiteral("store/visits"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   const QString id = storeOfToken(s, r);
                   // Visits are read from records["visits"][storeID]["count"]. A store with no
                   // entry answers 0.
                   return ServiceDouble::ok(s.records[QStringLiteral("visits")].value(id).value(
                       QStringLiteral("count"), 0));
               });

    service.on(
        QStringLiteral("POST"), QStringLiteral("store/password/forgot"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            const QString id = findByEmail(s.records[QStringLiteral("stores")], field(r, "email"));
            if (id.isEmpty())
                return ServiceDouble::refused(QStringLiteral("Email does not exist"));
            auto &codes = s.records[QStringLiteral("resetCodes")];
            // Codes count up from the table size, so on an empty table the first code is "RC1001".
            // The code is only stored, not returned, so it can be read only from
            // records["resetCodes"].
            const QString code = QStringLiteral("RC%1").arg(codes.size() + 1001);
            codes[code] = {{QStringLiteral("storeID"), id}};
            return ServiceDouble::ok(true);
        },
        false);

    service.on(
        QStringLiteral("POST"), QStringLiteral("store/password/reset"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            auto &codes = s.records[QStringLiteral("resetCodes")];
            const QString code = field(r, "resetCode");
            if (code.isEmpty() || !codes.contains(code) || field(r, "password").isEmpty())
                return ServiceDouble::refused(QStringLiteral("Invalid reset code"));
            // take removes the code, so each code sets a password once. It also gives the storeID
            // that the code was issued for.
            const QString id = codes.take(code).value(QStringLiteral("storeID")).toString();
            s.records[QStringLiteral("stores")][id].insert(QStringLiteral("password"),
                                                           field(r, "password"));
            return ServiceDouble::ok(true);
        },
        false);

    service.on(QStringLiteral("POST"), QStringLiteral("feedback"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // A message made only of spaces is refused. An accepted message is stored as
                   // sent, spaces included.
                   if (field(r, "message").trimmed().isEmpty())
                       return ServiceDouble::refused(QStringLiteral("Empty message"));
                   auto &feedback = s.records[QStringLiteral("feedback")];
                   // Keys count up from the table size, so the first entry is "1". Each entry also
                   // records the caller's store.
                   feedback[QString::number(feedback.size() + 1)] = {
                       {QStringLiteral("message"), field(r, "message")},
                       {QStringLiteral("storeID"), storeOfToken(s, r)}};
                   return ServiceDouble::ok(true);
               });
}

void addEmployeeEndpoints(ServiceDouble &service)
{
    service.on(QStringLiteral("POST"), QStringLiteral("employee/add"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   auto &employees = s.records[QStringLiteral("employees")];
                   const QString id = field(r, "employeeID");
                   // The storeID sent must match the store of the caller's token, so a store can
                   // add employees only to itself.
                   if (id.isEmpty() || field(r, "storeID") != storeOfToken(s, r))
                       return ServiceDouble::refused(QStringLiteral("Invalid data"));
                   const QString other = findByEmail(employees, field(r, "email"));
                   // Only employees are compared here. Sending an existing employeeID again merges
                   // the new fields into that record.
                   if (!other.isEmpty() && other != id)
                       return ServiceDouble::refused(QStringLiteral("Email already exists"));
                   QVariantMap record = employees.value(id);
                   takeFields(record, r);
                   employees[id] = record;
                   return ServiceDouble::ok(true);
               });

    service.on(
        QStringLiteral("POST"), QStringLiteral("employee/update"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            auto &employees = s.records[QStringLiteral("employees")];
            const QString id = field(r, "employeeID");
            // The storeID from the form is compared with the record's storeID; the token is not
            // consulted.
            if (!employees.contains(id) ||
                employees[id].value(QStringLiteral("storeID")) != field(r, "storeID"))
                return ServiceDouble::refused(QStringLiteral("Employee not found"));
            // Both keys are skipped, so an update can neither rename an employee nor move it to
            // another store.
            takeFields(employees[id], r, {QStringLiteral("employeeID"), QStringLiteral("storeID")});
            return ServiceDouble::ok(true);
        });

    service.on(QStringLiteral("POST"), QStringLiteral("delete_employee"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   auto &employees = s.records[QStringLiteral("employees")];
                   const QString id = field(r, "employeeID");
                   // As in update, the employee must belong to the storeID sent in the form.
                   if (!employees.contains(id) ||
                       employees[id].value(QStringLiteral("storeID")) != field(r, "storeID"))
                       return ServiceDouble::refused(QStringLiteral("Employee not found"));
                   employees.remove(id);
                   return ServiceDouble::ok(true);
               });

    service.on(QStringLiteral("GET"), QStringLiteral("select_store_employees"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // Employees are listed in the key order of their ids, filtered to the token's
                   // store.
                   const QString storeID = storeOfToken(s, r);
                   QVariantList list;
                   for (const QVariantMap &e :
                        std::as_const(s.records[QStringLiteral("employees")])) {
                       if (e.value(QStringLiteral("storeID")).toString() == storeID)
                           list.append(e);
                   }
                   return ServiceDouble::ok(list);
               });

    service.on(
        QStringLiteral("POST"), QStringLiteral("login_employee"),
        [](ServiceDouble &s, const Request &r, const QStringList &) {
            auto &employees = s.records[QStringLiteral("employees")];
            const QString id = findByEmail(employees, field(r, "email"));
            // An unknown email and a wrong password give the same refusal, as for stores.
            if (id.isEmpty() ||
                employees[id].value(QStringLiteral("password")).toString() != field(r, "password"))
                return ServiceDouble::refused(QStringLiteral("Email/Password incorrect"));
            QVariantMap data = employees[id];
            data.insert(QStringLiteral("jwt"), s.issueToken(id));
            return ServiceDouble::ok(data);
        },
        false);

    service.on(QStringLiteral("POST"), QStringLiteral("login_employee_update"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   auto &employees = s.records[QStringLiteral("employees")];
                   const QString id = field(r, "employeeID");
                   if (!employees.contains(id))
                       return ServiceDouble::refused(QStringLiteral("Employee not found"));
                   // lastLogin is stored as sent, with no check of the token or the store.
                   employees[id].insert(QStringLiteral("lastLogin"), field(r, "lastLogin"));
                   return ServiceDouble::ok(true);
               });
}

} // namespace

void addAccountEndpoints(ServiceDouble &service)
{
    addStoreEndpoints(service);
    addEmployeeEndpoints(service);
}
