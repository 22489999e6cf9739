/*
 * UI tests for the conversation list screen and the chat box screen, run against a service double
 * that each test seeds with chat rows. A test builds a Host, which puts one screen alone in a
 * window of a chosen width with fresh Providers and records route changes instead of navigating.
 * The test then waits for the loading ring to clear and checks widgets, geometry, pixel colours,
 * recorded routes and how many requests reached each service endpoint. init starts the service and
 * makes delays immediate, and cleanup undoes both. initTestCase shortens the chat poll interval to
 * 150 ms for every test.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/message_provider.h"
#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "controllers/theme_provider.h"
#include "helper/delay.h"
#include "helper/func_helper.h"
#include "views/components/record_grid_view.h"
#include "views/message/item/chat_bubble_delegate.h"
#include "views/message/item/chat_view.h"
#include "views/message/item/message_tile.h"
#include "views/message/screen/chat_box.h"
#include "views/message/screen/message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <ctime>

using namespace vantro_test;
using namespace std::chrono_literals;

namespace {

// The store that every Host signs in as and that every seeded row belongs to.
const QString kStore = QStringLiteral("store-1");
// The default conversation ID used by says and openChat.
const QString kChat = QStringLiteral("chat-1");
// The customer of the default conversation, as opened by openChat and tapped on the Ada tile.
const QString kCustomer = QStringLiteral("cust-1");

// Builds one chat row with a fixed createdAt in the field shape given to addChatMessage. The
// default conversation kChat maps to kCustomer. Any other uniqueID gets the customer "c-" plus
// that ID, so "c2" gives "c-c2", and each conversation has its own customer.
QVariantMap says(const QString &sender, const QString &text, const QString &uniqueID = kChat,
                 const QString &name = QStringLiteral("Ada"))
{
    const QString customerID = uniqueID == kChat ? kCustomer : QStringLiteral("c-") + uniqueID;
    return {{"senderType", sender},
            {"storeID", kStore},
            {"storeName", "Corner Shop"},
            {"customerID", customerID},
            {"customerName", name},
            {"uniqueID", uniqueID},
            {"message", text},
            {"createdAt", "2024-03-01 09:15:00"}};
}

// One recorded navigation: the route passed to the change-route callback and its data.
struct Route
{
    QString route;
    QVariantMap data;
};

// One screen alone in a window of the given width, with its own state
// holders, signed in as the test store.
struct Host
{
    // Declared before window, so it is destroyed after the window and the screen inside it.
    Providers providers;
    QWidget window;
    QList<Route> routes;
    // Guarded pointer that becomes null once the screen is deleted with the window.
    QPointer<QWidget> screen;

    // Signs in a store with kStore so screens that read the store provider see one. Zero layout
    // margins let the screen take the full given width at a height of 800.
    explicit Host(int width)
    {
        auto store = std::make_shared<StoreSchema>();
        store->storeID = kStore;
        store->storeName = QStringLiteral("Corner Shop");
        providers.storeProvider().store = store;
        // The layout is parented to window, which owns it from here on.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 800);
    }
    // The callback captures this, so it is only valid while the Host lives. The screen holding it
    // is a child of window and dies with the Host.
    ChangeRoute changeRoute()
    {
        return [this](const QString &route, const QVariantMap &data) {
            routes.append({route, data});
        };
    }
    // Adding the screen to the layout reparents it to window, which then owns it. Showing the
    // window makes visibility and geometry checks meaningful.
    template<typename S>
    S *open(S *made)
    {
        screen = made;
        window.layout()->addWidget(made);
        window.show();
        return made;
    }
};

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Counts the requests the service double got on "message/store/" plus endpoint, so
    // requests("all") counts "message/store/all".
    int requests(const QString &endpoint) const
    {
        return int(m_service->requestsTo("message/store/" + endpoint).size());
    }

    Message *openList(Host &host)
    {
        return host.open(new Message(host.providers, host.changeRoute()));
    }
    // Opens the chat with the same customerID and uniqueID that a tap on the Ada tile sends.
    ChatBox *openChat(Host &host)
    {
        return host.open(new ChatBox(host.providers, host.changeRoute(),
                                     {{"customerID", kCustomer}, {"uniqueID", kChat}}));
    }
    // True only when the list can scroll and sits at its bottom. A list short enough to need no
    // scroll bar never counts as at the end, so callers seed enough rows to overflow.
    static bool atEnd(ChatBox *chat)
    {
        const QScrollBar *bar = chat->chatView()->list()->verticalScrollBar();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    }

private slots:
    // Set once for the class; chatLoadsOnFirstTickThenFromCache expects this 150 ms interval on
    // the timer.
    void initTestCase() { ChatBox::setPollIntervalForTesting(150ms); }
    // Each test gets a fresh service for kStore, and delay helpers run without waiting real time.
    void init()
    {
        m_service = startService(this, kStore);
        delay::setMode(delay::Mode::Immediate);
    }
    // Restores real delays before the service goes, so the next test starts from the default mode.
    void cleanup()
    {
        delay::setMode(delay::Mode::Real);
        delete m_service;
    }

    // ---- the conversation list ----

    void listColumns_data()
    {
        // Each row gives the window width, the expected grid column count and whether the back
        // arrow shows.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("back");
        // The back arrow at every width: the side bar does not list messages.
        QTest::newRow("800") << 800 << 1 << true;
        // 800 and 801 sit either side of a width step: one column at 800, three at 801.
        QTest::newRow("801") << 801 << 3 << true;
        QTest::newRow("1000") << 1000 << 2 << true;
        QTest::newRow("1401") << 1401 << 3 << true;
    }
    // A single seeded row gives the grid something to lay out. The column count is read only after
    // the ring clears. Back records the route "/".
    void listColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, back);
        addChatMessage(*m_service, says("customer", "hi"));
        Host host(width);
        Message *screen = openList(host);
        QVERIFY(waitUntil([&] { return !screen->showsRing(); }));
        QCOMPARE(screen->grid()->columnCount(), columns);
        QCOMPARE(screen->backButton()->isVisible(), back);
        if (back) {
            QTest::mouseClick(screen->backButton(), Qt::LeftButton);
            QCOMPARE(host.routes.last().route, QStringLiteral("/"));
        }
    }

    // The tiles: unread mark, one line, plain text, rows that lack fields,
    // and the route data of a tap.
    void tiles()
    {
        // 28 characters repeated 20 times gives 560 characters, far wider than a tile, so the
        // label must elide.
        const QString longText = QString("This message goes on and on ").repeated(20);
        // Ben's row is marked viewed with 1 and expects no unread badge.
        QVariantMap seen = says("customer", "seen", "c2", "Ben");
        seen.insert("viewed", 1);
        // A non-numeric viewed value "x" also expects no badge.
        QVariantMap oddViewed = says("customer", "odd", "c5", "Eve");
        oddViewed.insert("viewed", "x");
        // Fay's row has no message field and an unparsable createdAt, so both tile lines stay
        // empty while the badge still shows.
        QVariantMap bare = says("customer", "", "c6", "Fay");
        bare.remove("message");
        bare.insert("createdAt", "soon");
        addChatMessage(*m_service, says("customer", longText, kChat, "Ada"));
        addChatMessage(*m_service, seen);
        // A row sent by the store shows no unread badge.
        addChatMessage(*m_service, says("store", "We open at 9", "c3", "Cy"));
        addChatMessage(*m_service,
                       says("customer", "<img src=http://x/y.png><a href=z>", "c4", "<b>Dee</b>"));
        addChatMessage(*m_service, oddViewed);
        addChatMessage(*m_service, bare);

        // At width 1401 the grid has three columns, as listColumns checks.
        Host host(1401);
        Message *screen = openList(host);
        QVERIFY(waitUntil([&] { return !screen->showsRing(); }));
        // Finds the visible tile whose name label matches, or nullptr. Hidden cards are skipped so
        // a stale card cannot match.
        const auto tileOf = [&](const QString &name) -> MessageTile * {
            for (QWidget *card : screen->grid()->cards()) {
                auto *tile = qobject_cast<MessageTile *>(card);
                if (tile && tile->isVisible() &&
                    tile->findChild<QLabel *>("tileName")->text() == name)
                    return tile;
            }
            return nullptr;
        };
        const auto label = [&](const QString &name, const char *which) {
            MessageTile *tile = tileOf(name);
            return tile ? tile->findChild<QLabel *>(which) : nullptr;
        };
        // Expected unread state per conversation. The badge text is "1" on every tile, shown or
        // not.
        const QList<QPair<QString, bool>> marks{{"Ada", true},  {"Ben", false},
                                                {"Cy", false},  {"<b>Dee</b>", true},
                                                {"Eve", false}, {"Fay", true}};
        for (const auto &[name, unread] : marks) {
            QVERIFY2(tileOf(name), qPrintable(name));
            QCOMPARE(label(name, "unreadBadge")->isVisibleTo(tileOf(name)), unread);
            QCOMPARE(label(name, "unreadBadge")->text(), QStringLiteral("1"));
        }
        QLabel *line = label("Ada", "tileMessage");
        // Eliding to one line ends the text with U+2026, and the elided text must fit the label
        // width.
        QVERIFY(line->text().endsWith(QChar(0x2026)));
        QVERIFY(!line->text().contains('\n'));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        // Markup in the message and the name is shown as plain text, so the raw "<img" tag stays
        // visible.
        QLabel *markup = label("<b>Dee</b>", "tileMessage");
        QCOMPARE(markup->textFormat(), Qt::PlainText);
        QVERIFY(markup->text().startsWith("<img src=http://x/y.png>"));
        QCOMPARE(label("<b>Dee</b>", "tileName")->textFormat(), Qt::PlainText);
        QCOMPARE(label("Fay", "tileMessage")->text(), QString());
        QCOMPARE(label("Fay", "tileTime")->text(), QString());
        // A parsable createdAt such as Ada's gives a relative time ending in " ago".
        QVERIFY(label("Ada", "tileTime")->text().endsWith(" ago"));

        // One tap records exactly one route, /chatbox, carrying the customer and conversation IDs.
        QTest::mouseClick(tileOf("Ada"), Qt::LeftButton);
        QCOMPARE(host.routes.size(), 1);
        QCOMPARE(host.routes.last().route, QStringLiteral("/chatbox"));
        QCOMPARE(host.routes.last().data,
                 (QVariantMap{{"customerID", kCustomer}, {"uniqueID", kChat}}));
    }

    // Every build asks again. A build without an answer ends the ring and
    // says so in the grid's place until the next (the ring turned for ever).
    void buildsAskAgain()
    {
        addChatMessage(*m_service, says("customer", "hi"));
        Host host(1401);
        Message *screen = openList(host);
        QVERIFY(waitUntil([&] { return !screen->showsRing(); }));
        // The first build issued exactly one "all" request.
        QCOMPARE(requests("all"), 1);
        m_service->setMode(ServiceDouble::Mode::Refuse, "message/store/all");
        QSignalSpy built(screen->list(), &MessageList::built);
        // Switching the theme triggers a rebuild, which asks the now refusing service again.
        host.providers.themeProvider().setMode(true);
        QVERIFY(built.wait(5000));
        QCOMPARE(requests("all"), 2);
        // The first argument of the first built emission is false when the build got no answer.
        QCOMPARE(built.first().first().toBool(), false);
        auto *failure = screen->findChild<QLabel *>("failedRead");
        QVERIFY(waitUntil([&] { return failure && failure->isVisible(); }));
        QVERIFY(!screen->showsRing());
        QCOMPARE(failure->text(), QString("An error occurred"));
        m_service->resetMode();
        // A resize also rebuilds. With the service answering again, the grid returns and a third
        // request is counted.
        host.window.resize(900, 800);
        QVERIFY(waitUntil([&] { return screen->grid()->isVisible(); }));
        QVERIFY(!failure->isVisible());
        QCOMPARE(requests("all"), 3);
    }

    // ---- the chat box ----

    void chatLoadsOnFirstTickThenFromCache()
    {
        // 30 rows alternating customer (even i) and store (odd i), enough to overflow the list so
        // atEnd can hold.
        for (int i = 0; i < 30; ++i)
            addChatMessage(*m_service,
                           says(i % 2 ? "store" : "customer", QString("line %1").arg(i)));
        {
            Host host(1280);
            ChatBox *chat = openChat(host);
            // The ring shows and the poll timer is running straight after opening, before the
            // first answer arrives.
            QVERIFY(chat->showsRing());
            QVERIFY(chat->pollTimer().isActive());
            QCOMPARE(chat->pollTimer().interval(), 150);
            QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
            QCOMPARE(chat->shownList()->size(), 30);
            QVERIFY(waitUntil([&] { return atEnd(chat); }));

            // A new customer message shows at the end, and the list follows it.
            addChatMessage(*m_service, says("customer", "are you there?"));
            // Only the poll can bring in the new row. Both the shown list and the view's model
            // must reach 31.
            QVERIFY(waitUntil([&] { return chat->shownList()->size() == 31; }));
            QCOMPARE(chat->chatView()->list()->model()->rowCount(), 31);
            QVERIFY(waitUntil([&] { return atEnd(chat); }));
        }
    }

    // A conversation read before in the run comes from the cache.
    void reopenFromCache()
    {
        addChatMessage(*m_service, says("customer", "hi"));
        Host host(1280);
        MessageSchema request;
        request.storeID = kStore;
        request.customerID = kCustomer;
        request.uniqueID = kChat;
        // Fetching through the provider fills its cache with one "read" request.
        const ChatList cached = await(host.providers.messageProvider().fetchMessage(request));
        QCOMPARE(requests("read"), 1);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        // The chat shows exactly the cached list.
        QCOMPARE(chat->shownList(), cached);
        QSignalSpy ticks(&chat->pollTimer(), &QTimer::timeout);
        // After two ticks, polling has hit "one" at least twice, while "read" still counts 1, so
        // reopening did not read the whole conversation again.
        QVERIFY(waitUntil([&] { return ticks.count() >= 2 && requests("one") >= 2; }));
        QCOMPARE(requests("read"), 1);
    }

    void bubbles_data()
    {
        // Each row gives a window width and the widest bubble expected at it: 650 at 800, 400 at
        // 801.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bubble");
        QTest::newRow("800") << 800 << 650;
        QTest::newRow("801") << 801 << 400;
    }
    void bubbles()
    {
        QFETCH(int, width);
        QFETCH(int, bubble);
        // 29 characters repeated 8 times gives 232 characters, long enough to wrap at either
        // bubble width.
        const QString longText = QStringLiteral("a long line of words to wrap ").repeated(8);
        addChatMessage(*m_service, says("customer", "<a href=x>hello</a>"));
        addChatMessage(*m_service, says("store", "hi there"));
        addChatMessage(*m_service, says("customer", longText));
        addChatMessage(*m_service, says("store", longText));
        Host host(width);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        QListView *list = chat->chatView()->list();
        ChatBubbleDelegate *delegate = chat->chatView()->delegate();
        // The viewport is grabbed once after loading, and the pixel checks below read this image.
        const QImage shot = list->viewport()->grab().toImage();
        const QModelIndex customer = list->model()->index(0, 0);
        const QModelIndex own = list->model()->index(1, 0);
        // Maps a row's item rect to the bubble rect the delegate paints within it.
        const auto box = [&](int row) {
            const QModelIndex index = list->model()->index(row, 0);
            return delegate->boxRect(list->visualRect(index), index);
        };
        const QRect customerBox = box(0);
        const QRect ownBox = box(1);
        // A short message's bubble fits its text; a long one wraps at the widest.
        QVERIFY2(customerBox.width() < bubble / 2,
                 qPrintable(QString::number(customerBox.width())));
        QVERIFY2(ownBox.width() < bubble / 2, qPrintable(QString::number(ownBox.width())));
        QVERIFY(customerBox.width() > QFontMetrics(list->font()).horizontalAdvance("hello"));
        QCOMPARE(box(2).width(), bubble);
        QCOMPARE(box(3).width(), bubble);
        // The wrapped store bubble is more than one and a half times as tall as a one-line bubble.
        QVERIFY(box(3).height() > 3 * customerBox.height() / 2);
        // Store bubbles sit flush right. QRect::right is left plus width minus one, hence the
        // minus one.
        QCOMPARE(ownBox.right(), list->viewport()->width() - 1);
        QCOMPARE(box(3).right(), list->viewport()->width() - 1);
        QVERIFY(customerBox.left() < 50);
        // Only the customer's bubble gets an avatar. Only the first row gets a date line, because
        // the second falls on the same day.
        QVERIFY(delegate->showsAvatar(customer));
        QVERIFY(!delegate->showsAvatar(own));
        QVERIFY(delegate->showsDateLine(customer));
        QVERIFY(!delegate->showsDateLine(own));
        // Samples the pixel 3 px inside the bubble's left edge at its vertical centre, which is
        // fill rather than text.
        const auto inside = [&](const QRect &box) {
            return QColor(shot.pixel(box.left() + 3, box.center().y()));
        };
        QCOMPARE(inside(customerBox), QColor(0xFF1976D2));
        QCOMPARE(inside(ownBox), QColor(0xFF2E7D32));
        // Date lines use year, short month name and two-digit day, so 5 July 2023 reads
        // "2023-Jul-05".
        QCOMPARE(ChatBubbleDelegate::dateLineText(QDate(2023, 7, 5)),
                 QStringLiteral("2023-Jul-05"));
        // The model keeps the raw message, markup included.
        QCOMPARE(list->model()->index(0, 0).data().toString(),
                 QStringLiteral("<a href=x>hello</a>"));
    }

    // 01:30 on 2024-03-31 does not exist in London (the clocks go from 01:00
    // to 02:00): the bubble still shows its time as the tile does, under a
    // date line of its own day.
    void stampInADaylightSavingGap()
    {
        // TZ is saved and restored by a scope guard, so the zone is reset even when a check
        // returns early. tzset makes the C library reread TZ.
        const QByteArray savedTz = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        tzset();
        const auto restore = qScopeGuard([&] {
            // An empty saved value, whether TZ was unset or blank, is restored by unsetting TZ.
            if (savedTz.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", savedTz);
            tzset();
        });
        // This row falls on 30 March and the next on 31 March, so the second row opens a new day
        // and needs its own date line.
        QVariantMap before = says("customer", "late");
        before["createdAt"] = "2024-03-30 23:00:00";
        QVariantMap inGap = says("customer", "early");
        inGap["createdAt"] = "2024-03-31 01:30:00";
        addChatMessage(*m_service, before);
        addChatMessage(*m_service, inGap);
        Host host(1280);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        QListView *list = chat->chatView()->list();
        QCOMPARE(list->model()->rowCount(), 2);
        // Row 1 of the conversation as held in the provider's chats, keyed by uniqueID.
        const ChatEntry &entry = host.providers.messageProvider().chats.value(kChat)->at(1);
        QVERIFY(entry.createdAt.isValid());
        // The bubble's time line must equal func_helper::timeAgo applied to the raw createdAt
        // string.
        QCOMPARE(ChatBubbleDelegate::timeLine(entry), func_helper::timeAgo("2024-03-31 01:30:00"));
        QVERIFY(chat->chatView()->delegate()->showsDateLine(list->model()->index(1, 0)));
        QCOMPARE(ChatBubbleDelegate::dateLineText(entry.createdAt.date()), "2024-Mar-31");
    }

    void sending()
    {
        addChatMessage(*m_service, says("customer", "hi"));
        Host host(1280);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        QPlainTextEdit *input = chat->chatView()->input();
        QCOMPARE(input->placeholderText(), QStringLiteral("Add message here..."));
        // The send button, found by object name.
        auto *send = chat->chatView()->findChild<QToolButton *>("sendButton");

        // An empty input sends nothing; Shift+Return breaks the line.
        QTest::mouseClick(send, Qt::LeftButton);
        input->setFocus();
        QTest::keyClicks(input, "two");
        // Shift+Return inserts a line break, while plain Return sends "two\nlines", clears the
        // input and keeps focus.
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(input, "lines");
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(input->toPlainText(), QString());
        QVERIFY(input->hasFocus());
        QVERIFY(waitUntil([&] { return chat->shownList()->size() == 2; }));

        // Whitespace-only text is still sent, unchanged as "  ".
        QTest::keyClicks(input, "  ");
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return chat->shownList()->size() == 3; }));
        const auto adds = m_service->requestsTo("message/store/add");
        QCOMPARE(adds.size(), 2);
        QCOMPARE(adds.at(0).form,
                 (QVariantMap{
                     {"storeID", kStore}, {"customerID", kCustomer}, {"message", "two\nlines"}}));
        QCOMPARE(adds.at(1).form.value("message").toString(), QStringLiteral("  "));
        // A sent row carries the store ID as its user uid.
        QCOMPARE(chat->shownList()->at(1).user.uid, kStore);

        // Not sent: the conversation stays and the text comes back.
        m_service->setMode(ServiceDouble::Mode::Refuse, "message/store/add");
        QTest::keyClicks(input, "are you there");
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return requests("add") == 3; }));
        QVERIFY(waitUntil([&] { return input->toPlainText() == "are you there"; }));
        QCOMPARE(chat->shownList()->size(), 3);
    }

    // Back stops the poll; resizes and mode switches keep the one timer.
    void pollTimer()
    {
        addChatMessage(*m_service, says("customer", "hi"));
        Host host(1280);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        // The same timer object is kept through the changes below; the spy and isActive checks
        // rely on that.
        const QTimer *timer = &chat->pollTimer();
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Two resizes and two theme switches rebuild the layout without starting a second timer.
        host.window.resize(700, 800);
        host.providers.themeProvider().setMode(true);
        host.window.resize(1300, 800);
        host.providers.themeProvider().setMode(false);
        QVERIFY(waitUntil([&] { return ticks.count() >= 4; }));
        QVERIFY(timer->isActive());
        // One request per tick (the first tick read the conversation).
        QVERIFY(waitUntil([&] { return requests("one") + requests("read") >= 1 + ticks.count(); }));
        QVERIFY(requests("one") + requests("read") <= 2 + ticks.count());

        // Back routes to /message with empty data and stops the timer.
        QTest::mouseClick(chat->findChild<QToolButton *>("backButton"), Qt::LeftButton);
        QCOMPARE(host.routes.last().route, QStringLiteral("/message"));
        QCOMPARE(host.routes.last().data, QVariantMap());
        QVERIFY(!timer->isActive());
    }

    void copyToClipboard()
    {
        addChatMessage(*m_service, says("customer", "order #12, blue"));
        Host host(1280);
        ChatBox *chat = openChat(host);
        QVERIFY(waitUntil([&] { return !chat->showsRing(); }));
        QListView *list = chat->chatView()->list();
        // Emitting the signal directly at row 0's centre opens the entry sheet without a real
        // right click.
        emit list->customContextMenuRequested(
            list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(chat->chatView()->entrySheetOpen());
        // Copy puts the message text on the system clipboard and closes the sheet.
        QTest::mouseClick(chat->chatView()->findChild<QPushButton *>("copyButton"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("order #12, blue"));
        QVERIFY(!chat->chatView()->entrySheetOpen());
    }
};

VANTRO_TEST_MAIN(TestMessages)
#include "test_messages.moc"
