/*
 * Renders gallery images of the message list, one conversation and the notification list for each
 * gallery row's size and theme. Each row seeds a fresh service for store "s1". The seeds are a
 * four-line conversation alternating customer and store, a one-line row from a second customer,
 * and one stocked product. The full app fixture then signs in and reaches the shell. The test
 * navigates to each route in turn, waits until a screen of the expected type has finished loading
 * and saves an image named after the route and the row's data tag.
 */
#include "app_fixture.h"
#include "gallery.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "views/message/screen/chat_box.h"
#include "views/message/screen/message.h"
#include "views/notification/screen/notification_screen.h"

using namespace vantro_test;
using namespace std::chrono_literals;

// Pictures of the message list, a conversation and the notification list.
class TestMessagesGallery : public QObject
{
    Q_OBJECT

private slots:
    // A 100 ms poll interval keeps chat polling quick while images are taken.
    void initTestCase() { ChatBox::setPollIntervalForTesting(100ms); }

    // The rows come from addGalleryRows, and each one supplies the size and dark columns fetched
    // below.
    void screens_data() { addGalleryRows(true); }
    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The data tag keeps each row's image names distinct.
        const QString suffix = QString(QTest::currentDataTag());
        ServiceDouble *service = startService(this, "s1");
        const QStringList lines{"Hello, is the blue kettle in stock?", "Yes, three left.",
                                "Can you keep one for me until Friday?", "Of course."};
        // Even i is a customer line and odd i a store reply. The minute is built from i, so i = 0
        // gives "09:10:00".
        for (int i = 0; i < lines.size(); ++i)
            addChatMessage(*service,
                           {{"senderType", i % 2 ? "store" : "customer"},
                            {"storeID", "s1"},
                            {"storeName", "Corner Shop"},
                            {"customerID", "c1"},
                            {"customerName", "Ada Obi"},
                            {"uniqueID", "u1"},
                            {"message", lines.at(i)},
                            {"createdAt", "2024-03-01 09:1" + QString::number(i) + ":00"}});
        // The second conversation has no storeName and no createdAt field.
        addChatMessage(*service, {{"senderType", "customer"},
                                  {"storeID", "s1"},
                                  {"customerID", "c2"},
                                  {"customerName", "Ben Ade"},
                                  {"uniqueID", "u2"},
                                  {"message", "Do you deliver on Sundays?"}});
        // The product left with 3 against an alert of 5 and expiring in two days gives the
        // notification list an entry.
        service->records["products"].insert(
            "p1", {{"productID", "p1"},
                   {"storeID", "s1"},
                   {"productName", "Fresh milk"},
                   {"itemsLeft", "3"},
                   {"alertQuantity", "5"},
                   {"unit", "litres"},
                   {"expiryDate", QDate::currentDate().addDays(2).toString("yyyy-MM-dd")}});

        AppFixture f(size, dark);
        // The store is set only after the home leaves its Checking state, then the test waits for
        // the shell.
        QVERIFY(waitUntil([&] { return f.home()->state() != Home::State::Checking; }));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(Home::State::Shell));

        f.home()->changeRoute("/message", {});
        // The type check ensures the previous screen, still shown, cannot satisfy the wait.
        QVERIFY(waitUntil([&] {
            auto *screen = qobject_cast<Message *>(f.home()->screen());
            return screen && !screen->showsRing();
        }));
        renderGallery(f, "messages_" + suffix);

        f.home()->changeRoute("/chatbox", {{"customerID", "c1"}, {"uniqueID", "u1"}});
        QVERIFY(waitUntil([&] {
            auto *chat = qobject_cast<ChatBox *>(f.home()->screen());
            return chat && !chat->showsRing();
        }));
        renderGallery(f, "chatbox_" + suffix);

        f.home()->changeRoute("/notification", {});
        QVERIFY(waitUntil([&] {
            auto *screen = qobject_cast<NotificationScreen *>(f.home()->screen());
            return screen && !screen->showsRing();
        }));
        renderGallery(f, "notifications_" + suffix);
        delete service;
    }
};

VANTRO_TEST_MAIN(TestMessagesGallery)
#include "test_messages_gallery.moc"
