/*
 * Drives MessageProvider against a ServiceDouble that init creates fresh for each test, awaiting
 * every coroutine and then checking two things: the ChatList or list it returns, and what the
 * provider keeps in its chats cache and its conversations list. The helpers build requests and
 * service rows for one store, one customer and one chat. run() maps an operation name onto
 * fetchMessage, fetchByUniqueID or sendMessage. Table-driven cases cover cache rules, timestamps,
 * sender attribution and posted form fields. Separate tests cover overlapping list reads, failed
 * replies and the unread count, and they rely on cleanup deleting the provider and service after
 * each test.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"

#include "controllers/message_provider.h"

#include <QSignalSpy>
#include <QTest>

using vantro_test::await;

namespace {

const QString kStore = QStringLiteral("store-1");
const QString kCustomer = QStringLiteral("cust-1");
const QString kChat = QStringLiteral("chat-1");

// Identifies one conversation by store, customer and uniqueID; run() and formFields start every
// chat operation from this request.
MessageSchema chatRequest()
{
    MessageSchema request;
    request.storeID = kStore;
    request.customerID = kCustomer;
    request.uniqueID = kChat;
    return request;
}

// Carries only the store, for the store-wide calls fetchAllMessages and fetchUnreadCount.
MessageSchema storeRequest()
{
    MessageSchema request;
    request.storeID = kStore;
    return request;
}

// A service row as the customer would post it; the defaults put it in kChat from kCustomer, while
// overlappingListReads passes other ids to make separate conversations.
QVariantMap customerSays(const QString &text, const QString &uniqueID = kChat,
                         const QString &customerID = kCustomer)
{
    return {{"senderType", "customer"},
            {"storeID", kStore},
            {"storeName", "Corner Shop"},
            {"customerID", customerID},
            {"customerName", "Ada"},
            {"uniqueID", uniqueID},
            {"message", text},
            {"createdAt", "2024-03-01 09:15:00"}};
}

// A null ChatList gives an empty list, so a missing cache can still be compared as texts.
QStringList textsOf(const ChatList &list)
{
    QStringList texts;
    if (list) {
        for (const ChatEntry &entry : list->entries())
            texts << entry.text;
    }
    return texts;
}

} // namespace

class TestMessageProvider : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    MessageProvider *m_provider = nullptr;

    // Runs one operation of the chat and gives what it yielded.
    ChatList run(const QString &op, const QString &text = {})
    {
        // Every operation uses the full chat request; only the send path sets the text, so "add"
        // and any unrecognised name end up in sendMessage.
        MessageSchema request = chatRequest();
        if (op == "read")
            return await(m_provider->fetchMessage(request));
        if (op == "one")
            return await(m_provider->fetchByUniqueID(request));
        request.message = text;
        return await(m_provider->sendMessage(request));
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        m_provider = new MessageProvider(this);
    }
    void cleanup()
    {
        delete m_provider;
        delete m_service;
    }

    // What each operation yields and leaves in the cache. "cached": the
    // provider's own list of the conversation; "fresh": a new empty list;
    // "none": nothing.
    void cacheRules_data()
    {
        // In "read again from the cache", "later" arrives after the first read, yet the second
        // read still yields only the seed and makes no new read request.
        QTest::addColumn<QStringList>("seed");     // customer messages on the service
        QTest::addColumn<bool>("loadFirst");       // the conversation read beforehand
        QTest::addColumn<QStringList>("arriving"); // messages the customer writes next
        QTest::addColumn<QString>("failure");      // "", "refuse" or "offline"
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("yields");
        QTest::addColumn<QStringList>("cache"); // the cached texts afterwards; "-" none
        QTest::addColumn<int>("reads");         // "read" requests over the whole case

        const QStringList hi{"hi", "anyone?"};
        // Each row names the operation under test; the first read here also starts the cache, so
        // the list returned is the cached one.
        QTest::newRow("read fills the cache") << hi << false << QStringList() << ""
                                              << "read"
                                              << "cached" << hi << 1;
        QTest::newRow("read again from the cache") << hi << true << QStringList{"later"} << ""
                                                   << "read"
                                                   << "cached" << hi << 1;
        QTest::newRow("empty conversation cached too")
            << QStringList() << true << QStringList{"later"} << ""
            << "read"
            << "cached" << QStringList() << 1;
        QTest::newRow("refused read caches nothing") << hi << false << QStringList() << "refuse"
                                                     << "read"
                                                     << "none" << QStringList{"-"} << 1;
        // The new message arrives after the first read, so only fetchByUniqueID can bring it, and
        // it is appended to the list already cached.
        QTest::newRow("one appends the new messages")
            << hi << true << QStringList{"still there?"} << ""
            << "one"
            << "cached" << QStringList{"hi", "anyone?", "still there?"} << 1;
        // When fetchByUniqueID finds nothing new it returns a separate empty list and leaves the
        // cached list as it was.
        QTest::newRow("empty one leaves the cache") << hi << true << QStringList() << ""
                                                    << "one"
                                                    << "fresh" << hi << 1;
        QTest::newRow("refused one leaves the cache") << hi << true << QStringList{"x"} << "refuse"
                                                      << "one"
                                                      << "none" << hi << 1;
        // With no earlier read, fetchByUniqueID creates the cache itself and no read request is
        // ever sent, hence 0 reads.
        QTest::newRow("one before any read starts the cache") << hi << false << QStringList() << ""
                                                              << "one"
                                                              << "cached" << hi << 0;
        QTest::newRow("add appends the store's message")
            << hi << true << QStringList() << ""
            << "add"
            << "cached" << QStringList{"hi", "anyone?", "Yes, we are open"} << 1;
        // Unlike a refused read, a refused send yields a fresh empty list rather than nothing.
        QTest::newRow("refused add leaves the cache") << hi << true << QStringList() << "refuse"
                                                      << "add"
                                                      << "fresh" << hi << 1;
        // Offline is simulated by removing VANTRO_SERVICE_URL from the environment; the last check
        // shows that the send never reaches the service.
        QTest::newRow("offline add leaves the cache") << hi << true << QStringList() << "offline"
                                                      << "add"
                                                      << "fresh" << hi << 1;
    }
    void cacheRules()
    {
        QFETCH(QStringList, seed);
        QFETCH(bool, loadFirst);
        QFETCH(QStringList, arriving);
        QFETCH(QString, failure);
        QFETCH(QString, op);
        QFETCH(QString, yields);
        QFETCH(QStringList, cache);
        QFETCH(int, reads);

        // Seed messages go in before the optional first read, and arriving messages go in after
        // it, so only the operation under test can see the arriving ones.
        for (const QString &text : seed)
            addChatMessage(*m_service, customerSays(text));
        ChatList before;
        if (loadFirst)
            before = run("read");
        for (const QString &text : arriving)
            addChatMessage(*m_service, customerSays(text));
        // The refusal is set only on the endpoint of the operation under test, so the earlier read
        // still succeeds.
        const QString path = QStringLiteral("message/store/") + (op == "add" ? "add" : op);
        if (failure == "refuse")
            m_service->setMode(ServiceDouble::Mode::Refuse, path);
        else if (failure == "offline")
            qunsetenv("VANTRO_SERVICE_URL");

        // The text matters only for "add"; read and one ignore it.
        const ChatList result = run(op, "Yes, we are open");
        // value() gives a null ChatList when the chat was never cached.
        const ChatList cached = m_provider->chats.value(kChat);
        // "none" expects a null result. "fresh" expects a non-null, empty list that is not the
        // cached object. "cached" compares pointers, so the result must be the very object held in
        // the cache.
        if (yields == "none") {
            QVERIFY(!result);
        } else if (yields == "fresh") {
            QVERIFY(result);
            QVERIFY(result->isEmpty());
            QVERIFY(result != cached);
        } else {
            QCOMPARE(result, cached);
        }
        // The cached pointer must still equal the one the first read returned, so later operations
        // grow that list instead of replacing it.
        if (before)
            QCOMPARE(cached, before); // the list the chat shows is the one that grows
        // For "-" this reduces to checking that no list is cached; for any other row both sides
        // are true and the texts are compared next.
        QCOMPARE(cache == QStringList{"-"} ? bool(cached) : true, cache != QStringList{"-"});
        if (cache != QStringList{"-"})
            QCOMPARE(textsOf(cached), cache);
        // The count covers the optional first read too, so "read again from the cache" expecting 1
        // proves the second read sent no request.
        QCOMPARE(m_service->requestsTo("message/store/read").size(), reads);
        if (failure == "offline")
            QCOMPARE(m_service->requestsTo("message/store/add").size(), 0);
    }

    // A list shown through its model sees the rows that later replies append.
    void appendedRowsReachTheModel()
    {
        addChatMessage(*m_service, customerSays("hi"));
        const ChatList shown = run("read");
        // The spy is attached after the first read, so only rows inserted by the later replies are
        // counted.
        QSignalSpy inserted(shown.get(), &QAbstractItemModel::rowsInserted);
        addChatMessage(*m_service, customerSays("one"));
        addChatMessage(*m_service, customerSays("two"));
        run("one");
        run("add", "three");
        // The reply to "one" carries two messages but must emit a single rowsInserted; the send
        // emits one more, giving 2 signals and 4 rows.
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(shown->rowCount(), 4);
        // The last row is the store's sent text, appended after the customer's messages.
        QCOMPARE(shown->index(3).data().toString(), QStringLiteral("three"));
    }

    void times_data()
    {
        // Stamps in this form are read as local time; text that cannot be read and a missing field
        // both give an invalid QDateTime.
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QDateTime>("local");
        QTest::newRow("half past noon")
            << "2024-03-01 12:30:00" << QDateTime(QDate(2024, 3, 1), QTime(12, 30));
        QTest::newRow("five past midnight")
            << "2024-03-02 00:05:00" << QDateTime(QDate(2024, 3, 2), QTime(0, 5));
        QTest::newRow("unreadable") << "yesterday" << QDateTime();
        QTest::newRow("absent") << QString() << QDateTime();
    }
    void times()
    {
        QFETCH(QString, stamp);
        QFETCH(QDateTime, local);
        QVariantMap row = customerSays("hi");
        // A null stamp means the row carries no createdAt at all, not an empty value.
        if (stamp.isNull())
            row.remove("createdAt");
        else
            row.insert("createdAt", stamp);
        const ChatEntry entry = MessageProvider::entryOf(row);
        QCOMPARE(entry.createdAt.isValid(), local.isValid());
        if (local.isValid()) {
            QCOMPARE(entry.createdAt, local);
            // The time must be local, not UTC, for it to show as the service wrote it.
            QCOMPARE(entry.createdAt.timeSpec(), Qt::LocalTime);
        }
    }

    void writer_data()
    {
        // Only the exact value "customer" attributes a message to the customer; any other case, or
        // no senderType at all, attributes it to the store.
        QTest::addColumn<QVariant>("senderType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::newRow("customer") << QVariant("customer") << "Ada" << kCustomer;
        QTest::newRow("store") << QVariant("store") << "Corner Shop" << kStore;
        QTest::newRow("other case") << QVariant("Customer") << "Corner Shop" << kStore;
        QTest::newRow("absent") << QVariant() << "Corner Shop" << kStore;
    }
    void writer()
    {
        QFETCH(QVariant, senderType);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QVariantMap row = customerSays("hi");
        // messageID is what entryOf uses as the entry's id.
        row.insert("messageID", "m9");
        if (senderType.isValid())
            row.insert("senderType", senderType);
        else
            row.remove("senderType");
        const ChatEntry entry = MessageProvider::entryOf(row);
        QCOMPARE(entry.user.name, name);
        QCOMPARE(entry.user.uid, uid);
        QCOMPARE(entry.id, QStringLiteral("m9"));
        QCOMPARE(entry.text, QStringLiteral("hi"));
    }

    // Of two overlapping reads of the list, the reply that arrives last
    // stands alone: no conversation twice.
    void overlappingListReads()
    {
        // Two customers in two chats give two conversations in the store-wide list.
        addChatMessage(*m_service, customerSays("a", "chat-a", "c-a"));
        addChatMessage(*m_service, customerSays("b", "chat-b", "c-b"));
        // Hold keeps the first list request unanswered until it is released.
        m_service->setMode(ServiceDouble::Mode::Hold, "message/store/all");
        bool firstDone = false;
        std::optional<QList<MessagePtr>> first;
        // The coroutine lambda takes its inputs as parameters rather than captures, because the
        // lambda object is a temporary and its captures would dangle once the coroutine suspends;
        // parameters are copied into the coroutine frame.
        auto firstTask = [](MessageProvider *p, bool *done,
                            std::optional<QList<MessagePtr>> *out) -> QCoro::Task<> {
            *out = co_await p->fetchAllMessages(storeRequest());
            *done = true;
        }(m_provider, &firstDone, &first);
        // Waits until the first request is actually held before letting the second one through.
        QTRY_COMPARE(m_service->heldCount(), 1);
        m_service->resetMode();
        const auto second = await(m_provider->fetchAllMessages(storeRequest()));
        QVERIFY(second);
        QCOMPARE(m_provider->conversations.size(), 2);
        // The first reply is released only after the second has already filled the list, so it
        // arrives last.
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY(firstDone);
        QVERIFY(first);
        // Still two entries after the late reply: it replaces the list instead of adding its
        // conversations to it.
        QCOMPARE(m_provider->conversations.size(), 2);
        QStringList ids;
        for (const MessagePtr &c : std::as_const(m_provider->conversations))
            ids << c->uniqueID.value_or(QString());
        // chat-b comes first, the reverse of the order in which the messages were added.
        QCOMPARE(ids, (QStringList{"chat-b", "chat-a"}));
        // The first conversation still carries viewed as "0".
        QCOMPARE(m_provider->conversations.first()->viewed, QStringLiteral("0"));
    }

    void failedListLeavesItEmpty()
    {
        addChatMessage(*m_service, customerSays("a"));
        QVERIFY(await(m_provider->fetchAllMessages(storeRequest())));
        // A reply that is not JSON fails the fetch and clears the list the previous successful
        // call filled.
        m_service->setMode(ServiceDouble::Mode::NotJson);
        QVERIFY(!await(m_provider->fetchAllMessages(storeRequest())));
        QVERIFY(m_provider->conversations.isEmpty());
    }

    void unreadCount()
    {
        addChatMessage(*m_service, customerSays("a"));
        addChatMessage(*m_service, customerSays("b"));
        // Two customer messages count as 2; with the service refusing, the count comes back as
        // nullopt rather than 0.
        QCOMPARE(await(m_provider->fetchUnreadCount(storeRequest())), std::optional<qint64>(2));
        m_service->setMode(ServiceDouble::Mode::Refuse);
        QCOMPARE(await(m_provider->fetchUnreadCount(storeRequest())), std::nullopt);
    }

    // Each post carries exactly the fields of its endpoint, the store's own
    // identifier where one is sent.
    void formFields_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("form");
        // read and one post only the customer and chat ids, with no storeID.
        const QVariantMap chat{{"customerID", kCustomer}, {"uniqueID", kChat}};
        QTest::newRow("count") << "count"
                               << "message/store/count" << QVariantMap{{"storeID", kStore}};
        QTest::newRow("all") << "all"
                             << "message/store/all" << QVariantMap{{"storeID", kStore}};
        QTest::newRow("read") << "read"
                              << "message/store/read" << chat;
        QTest::newRow("one") << "one"
                             << "message/store/one" << chat;
        // add posts store, customer and message with no uniqueID; the whitespace-only text is sent
        // untrimmed.
        QTest::newRow("add") << "add"
                             << "message/store/add"
                             << QVariantMap{{"storeID", kStore},
                                            {"customerID", kCustomer},
                                            {"message", "  "}};
    }
    void formFields()
    {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(QVariantMap, form);
        MessageSchema request = chatRequest();
        // customerName and viewed are set on the request but must not appear in any posted form.
        request.customerName = "Ada";
        request.viewed = "0";
        if (op == "count")
            await(m_provider->fetchUnreadCount(request));
        else if (op == "all")
            await(m_provider->fetchAllMessages(request));
        else
            run(op, "  ");
        const auto requests = m_service->requestsTo(path);
        // Each operation must make exactly one request to its endpoint.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QStringLiteral("POST"));
        QCOMPARE(requests.first().form, form);
    }
};

// Runs the tests under a QCoreApplication, whose event loop carries the awaited replies and the
// QTRY waits.
QTEST_GUILESS_MAIN(TestMessageProvider)
#include "test_message_provider.moc"
