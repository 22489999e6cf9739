/*
 * Simulates the store side of the customer chat for the service double. Each handler gets its
 * store from the token header and gathers that store's messages through storeMessages. For a
 * single conversation, the messages are narrowed further by the form's uniqueID and customerID.
 * give records each message it hands out in the given table, which lets message/store/one return
 * only messages not handed out before. addChatMessage, outside the anonymous namespace, is the
 * only writer of the message table here.
 */
#include "service_double.h"

#include <QDateTime>

// The chat with web-shop customers: messages kept in records["messages"] by
// identifier (identifiers sort in the order the messages came), and which
// of them the store has been given in records["messages_given"]. Every
// endpoint serves the store of the token.
namespace {

using Request = ServiceDouble::Request;
const QString kMessages = QStringLiteral("messages");
const QString kGiven = QStringLiteral("messages_given");

QString storeOf(ServiceDouble &service, const Request &request)
{
    return service.tokenUser(request.header(QStringLiteral("token")));
}

QString field(const QVariantMap &row, const char *key)
{
    // A missing key gives an empty string, so a row without the field matches only an empty value.
    return row.value(QString::fromLatin1(key)).toString();
}

// The store's messages, oldest first.
QList<QVariantMap> storeMessages(ServiceDouble &service, const QString &storeID)
{
    QList<QVariantMap> rows;
    for (const QVariantMap &row : std::as_const(service.records[kMessages])) {
        if (field(row, "storeID") == storeID)
            rows.append(row);
    }
    return rows;
}

// The messages of the conversation the form names, oldest first.
QList<QVariantMap> conversation(ServiceDouble &service, const Request &request)
{
    QList<QVariantMap> rows;
    for (const QVariantMap &row : storeMessages(service, storeOf(service, request))) {
        // Both uniqueID and customerID must match the form. A field missing from the form matches
        // only messages that lack it too.
        if (field(row, "uniqueID") == request.form.value(QStringLiteral("uniqueID")).toString() &&
            field(row, "customerID") == request.form.value(QStringLiteral("customerID")).toString())
            rows.append(row);
    }
    return rows;
}

// With onlyNew, ids already marked are skipped. Without it, every row is returned and marked
// again. Marks are only ever added in this file, so after a read, one returns nothing for the same
// messages.
QVariantList give(ServiceDouble &service, const QList<QVariantMap> &rows, bool onlyNew)
{
    QVariantList given;
    auto &marks = service.records[kGiven];
    for (const QVariantMap &row : rows) {
        const QString id = field(row, "messageID");
        if (onlyNew && marks.contains(id))
            continue;
        marks.insert(id, {});
        given.append(row);
    }
    return given;
}

} // namespace

QString addChatMessage(ServiceDouble &service, QVariantMap row)
{
    auto &messages = service.records[kMessages];
    // The id is m followed by the table size plus one, zero-padded to five digits: with two
    // messages stored, the next is m00003. The padding keeps string order equal to arrival order
    // up to 99999 messages.
    const QString id = QStringLiteral("m%1").arg(messages.size() + 1, 5, 10, QLatin1Char('0'));
    row.insert(QStringLiteral("messageID"), id);
    // A caller-supplied createdAt or viewed is kept. Otherwise createdAt is the current UTC time
    // and viewed is 0, which the count endpoint treats as unread.
    if (!row.contains(QStringLiteral("createdAt")))
        row.insert(QStringLiteral("createdAt"),
                   QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!row.contains(QStringLiteral("viewed")))
        row.insert(QStringLiteral("viewed"), 0);
    messages.insert(id, row);
    return id;
}

void addMessageEndpoints(ServiceDouble &service)
{
    const QString post = QStringLiteral("POST");
    service.on(post, QStringLiteral("message/store/count"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // Only messages sent by the customer count; the store's own messages are never
                   // unread.
                   int unread = 0;
                   for (const QVariantMap &row : storeMessages(s, storeOf(s, r))) {
                       if (field(row, "senderType") == QLatin1String("customer") &&
                           row.value(QStringLiteral("viewed")).toInt() == 0)
                           ++unread;
                   }
                   return ServiceDouble::ok(unread);
               });
    // The latest message of each conversation, the newest conversation first.
    service.on(post, QStringLiteral("message/store/all"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // Each message moves its conversation to the front of order and replaces its
                   // entry in latest. Example: messages in A, then B, then A give order A, B, with
                   // A's second message as its latest.
                   QStringList order;
                   QHash<QString, QVariantMap> latest;
                   for (const QVariantMap &row : storeMessages(s, storeOf(s, r))) {
                       const QString uniqueID = field(row, "uniqueID");
                       order.removeAll(uniqueID);
                       order.prepend(uniqueID);
                       latest.insert(uniqueID, row);
                   }
                   QVariantList rows;
                   for (const QString &uniqueID : std::as_const(order))
                       rows.append(latest.value(uniqueID));
                   return ServiceDouble::ok(rows);
               });
    service.on(post, QStringLiteral("message/store/read"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   // read returns the whole conversation every time; one returns only the messages
                   // not handed out before. Both mark what they return.
                   return ServiceDouble::ok(give(s, conversation(s, r), false));
               });
    service.on(post, QStringLiteral("message/store/one"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   return ServiceDouble::ok(give(s, conversation(s, r), true));
               });
    // The store's answer joins the conversation it has with that customer.
    service.on(post, QStringLiteral("message/store/add"),
               [](ServiceDouble &s, const Request &r, const QStringList &) {
                   const QString storeID = storeOf(s, r);
                   const QString customerID = r.form.value(QStringLiteral("customerID")).toString();
                   // The storeID in the form must equal the token's store, or nothing is written.
                   if (r.form.value(QStringLiteral("storeID")).toString() != storeID)
                       return ServiceDouble::refused(QStringLiteral("Wrong store"));
                   QVariantMap row{{"storeID", storeID},
                                   {"storeName", QStringLiteral("Store %1").arg(storeID)},
                                   {"customerID", customerID},
                                   {"customerName", QString()},
                                   {"senderType", "store"},
                                   {"viewed", 1},
                                   {"message", r.form.value(QStringLiteral("message"))},
                                   {"uniqueID", QStringLiteral("%1-%2").arg(storeID, customerID)}};
                   // Each earlier message with this customer overwrites uniqueID and customerName,
                   // so the last one scanned wins. With none, uniqueID stays storeID-customerID
                   // and customerName stays empty.
                   for (const QVariantMap &other : storeMessages(s, storeID)) {
                       if (field(other, "customerID") == customerID) {
                           row.insert(QStringLiteral("uniqueID"),
                                      other.value(QStringLiteral("uniqueID")));
                           row.insert(QStringLiteral("customerName"),
                                      other.value(QStringLiteral("customerName")));
                       }
                   }
                   const QString id = addChatMessage(s, row);
                   // The message is read back from the table so the answer carries the generated
                   // messageID and createdAt.
                   const QVariantMap stored = s.records[kMessages].value(id);
                   // Marking the store's own message as given keeps a later one call from
                   // returning it.
                   give(s, {stored}, false);
                   return ServiceDouble::ok(QVariantList{stored});
               });
}
