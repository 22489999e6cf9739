/*
 * Tests OrderProvider against a ServiceDouble that is started fresh for each test. Orders are
 * seeded into the double's "orders" records, read back through selectAllOrders and checked field
 * by field as InvoiceSchema values. Status changes are posted, and the double's recorded requests
 * are compared as whole forms. init sets the employee setting whose value every post carries, and
 * cleanup deletes the double, so no test sees another's records or modes. Count caching, failing
 * services and the layout of generated order numbers are covered with a fixed clock and seed.
 */
#include "await.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/order_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/money_format.h"
#include "helper/settings.h"

#include <QDateTime>

using vantro_test::await;

namespace {

// Its leading "st7" is what the order-number checks expect at the start of every generated number;
// the third seeded order uses another store so that the store filter can be seen.
const QString kStore = QStringLiteral("st7-store");
// 2024-03-05 10:00 local time.
const qint64 kNow = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();

// An order object with its amounts as text, as the service usually sends it.
QVariantMap textOrder()
{
    // Covers the text shapes the mapping must accept: amounts as strings, nulls for genInvoiceID,
    // delivered and the customer's mobile, markup kept in a name, and two products, one all text
    // and one with JSON numbers, a null tax and no itemsLeft or dateRecord.
    return {{"invoiceID", "ord-1"},
            {"genInvoiceID", QVariant()},
            {"employeeID", "web"},
            {"amount", "27.5"},
            {"totalPaid", "0"},
            {"balanceLeft", "27.5"},
            {"dateRecord", "2024-03-01"},
            {"note", "ring twice"},
            {"paid", 0},
            {"delivered", QVariant()},
            {"dispatched", 1},
            {"paymentRef", "PAY-77"},
            {"orderStatusDate", "2024-03-02"},
            {"createdAt", "March 1, 2024 9:15 AM"},
            {"store", QVariantMap{{"storeID", kStore}}},
            {"customer", QVariantMap{{"customerID", "c-1"},
                                     {"name", "Ada <b>Obi</b>"},
                                     {"address", "4 Lake Road"},
                                     {"mobile", QVariant()}}},
            {"products", QVariantList{QVariantMap{{"productName", "Rice 5kg"},
                                                  {"costPrice", "8"},
                                                  {"sellingPrice", "10.0"},
                                                  {"itemsSelected", "2"},
                                                  {"itemsLeft", "40"},
                                                  {"tax", "1.5"},
                                                  {"dateRecord", "2024-03-01"}},
                                      QVariantMap{{"productName", "Salt"},
                                                  {"costPrice", 3},
                                                  {"sellingPrice", 4.25},
                                                  {"itemsSelected", 1},
                                                  {"tax", QVariant()}}}}};
}

// The same kind of order with JSON numbers, a known number, no customer and
// no products, and no seen flag.
QVariantMap numberOrder()
{
    // Mixes integer (1500), double (1500.0) and zero amounts with paid sent as the text "1", to
    // show that each money form maps to the same Money value and that text flags become ints.
    return {{"invoiceID", "ord-2"},
            {"genInvoiceID", "st7-AbCd-12345"},
            {"amount", 1500},
            {"totalPaid", 1500.0},
            {"balanceLeft", 0},
            {"paid", "1"},
            {"delivered", 1},
            {"dispatched", 1},
            {"createdAt", "March 2, 2024 1:00 PM"},
            {"store", QVariantMap{{"storeID", kStore}}}};
}

} // namespace

class TestOrderProvider : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // Keyed by invoiceID, so an order without one is stored under an empty key.
    void addOrder(const QVariantMap &order)
    {
        m_service->records["orders"].insert(order.value("invoiceID").toString(), order);
    }

private slots:
    // Runs before every test function; "emp-9" is the employeeID expected in every status post
    // below.
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, QStringLiteral("emp-9"));
    }
    // Deleting the double here keeps its recorded requests and modes from leaking into the next
    // test.
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    void mapsOrdersFieldByField()
    {
        addOrder(textOrder());
        addOrder(numberOrder());
        // Belongs to store "st8", so selectAllOrders(kStore) must leave it out and return exactly
        // two orders.
        addOrder({{"invoiceID", "other"}, {"store", QVariantMap{{"storeID", "st8"}}}});
        OrderProvider provider;
        const OrderList orders = await(provider.selectAllOrders(kStore));
        QCOMPARE(orders.size(), 2);

        const InvoiceSchema &a = *orders.at(0);
        QCOMPARE(a.invoiceID, QString("ord-1"));
        // A null genInvoiceID maps to an empty optional, not to an empty string.
        QVERIFY(!a.genInvoiceID);
        QCOMPARE(a.employeeID, QString("web"));
        QCOMPARE(a.amount, Money::parse("27.5"));
        // The text "0" equals a default Money, which is zero.
        QCOMPARE(a.totalPaid, Money());
        QCOMPARE(a.balanceLeft, Money::parse("27.5"));
        QCOMPARE(a.dateRecord, QString("2024-03-01"));
        QCOMPARE(a.note, QString("ring twice"));
        // textOrder sends no "seen" field at all; the mapping gives 0.
        QCOMPARE(a.seen, 0);
        QCOMPARE(a.paid, 0);
        // A null delivered flag stays unset, while dispatched keeps its value of 1.
        QVERIFY(!a.delivered);
        QCOMPARE(a.dispatched, 1);
        QCOMPARE(a.paymentRef, QString("PAY-77"));
        QCOMPARE(a.orderStatusDate, QString("2024-03-02"));
        QCOMPARE(a.createdAt, QString("March 1, 2024 9:15 AM"));
        QCOMPARE(a.storeID, kStore);
        QVERIFY(a.customer);
        QCOMPARE(a.customer->customerID, QString("c-1"));
        QCOMPARE(a.customer->name, QString("Ada <b>Obi</b>"));
        QCOMPARE(a.customer->address, QString("4 Lake Road"));
        QVERIFY(!a.customer->mobile);
        QCOMPARE(a.products.size(), 2);
        const ProductSchema &rice = a.products.at(0);
        QCOMPARE(rice.productName, QString("Rice 5kg"));
        // Product prices and quantities are kept as the exact text sent: "10.0" keeps its trailing
        // zero.
        QCOMPARE(rice.costPrice, QString("8"));
        QCOMPARE(rice.sellingPrice, QString("10.0"));
        QCOMPARE(rice.itemsSelected, QString("2"));
        QCOMPARE(rice.itemsLeft, QString("40"));
        QCOMPARE(rice.tax, QString("1.5"));
        QCOMPARE(rice.dateRecord, QString("2024-03-01"));
        QVERIFY(!rice.productID);
        const ProductSchema &salt = a.products.at(1);
        // JSON numbers become their shortest text: 3 gives "3" and 4.25 gives "4.25".
        QCOMPARE(salt.costPrice, QString("3"));
        QCOMPARE(salt.sellingPrice, QString("4.25"));
        QCOMPARE(salt.itemsSelected, QString("1"));
        // A missing field and a null one both become the literal text "null" for these product
        // fields, while a missing dateRecord is an empty optional.
        QCOMPARE(salt.itemsLeft, QString("null")); // not sent
        QCOMPARE(salt.tax, QString("null"));       // sent as null
        QVERIFY(!salt.dateRecord);

        const InvoiceSchema &b = *orders.at(1);
        QCOMPARE(b.genInvoiceID, QString("st7-AbCd-12345"));
        // The integer 1500 and the double 1500.0 both map to Money::fromInt(1500).
        QCOMPARE(b.amount, Money::fromInt(1500));
        QCOMPARE(b.totalPaid, Money::fromInt(1500));
        QCOMPARE(b.balanceLeft, Money());
        QCOMPARE(b.paid, 1); // "1" as text
        QCOMPARE(b.seen, 0); // absent counts as not seen
        // A customer object is built even when the order sent none; its fields are simply unset,
        // and an absent product list gives an empty one.
        QVERIFY(b.customer);
        QVERIFY(!b.customer->name);
        QVERIFY(b.products.isEmpty());
    }

    void emptyList()
    {
        OrderProvider provider;
        // With no seeded orders the service answers an empty list, which is returned as it is
        // rather than treated as a failure.
        QVERIFY(await(provider.selectAllOrders(kStore)).isEmpty());
    }

    // The point of sale's own sales are stored unpaid; they are never orders.
    void noOrdersWhenTheServiceCannotGiveThem_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << "offline"
                                 << "Network does not exist";
        QTest::newRow("refused") << "refused"
                                 << "Refused";
        // A body that is not JSON gives the same message as an unreachable service.
        QTest::newRow("not json") << "notjson"
                                  << "Network does not exist";
    }
    void noOrdersWhenTheServiceCannotGiveThem()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        addOrder(textOrder());
        // A local invoice row for the same store is present so that the test can show that a
        // failing service never makes the provider fall back to local invoices.
        await(DBHelper::insert("invoices", {{"invoiceID", "sale-1"},
                                            {"storeID", kStore},
                                            {"genInvoiceID", "st7Ab1234567"},
                                            {"amount", "9.0"},
                                            {"paid", 0},
                                            {"customerName", "Walking Customer"}}));
        // Removing VANTRO_SERVICE_URL leaves the provider with no address to ask.
        if (mode == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
        else
            m_service->setMode(ServiceDouble::Mode::NotJson);
        OrderProvider provider;
        try {
            await(provider.selectAllOrders(kStore));
            // Reached only if the await returned without throwing.
            QFAIL("an order list was given");
        } catch (const NetworkError &e) {
            // The NetworkError's message tells the two failure kinds apart.
            QCOMPARE(e.message(), message);
        }
    }

    void aListThatIsNotOneFails()
    {
        m_service->on("GET", "order/store", [](ServiceDouble &, const auto &, const QStringList &) {
            // One element of the answer is a string, not a map; the whole read fails with
            // FormatError instead of skipping that element.
            return ServiceDouble::ok(QVariantList{QVariantMap{{"invoiceID", "a"}}, "not an order"});
        });
        OrderProvider provider;
        VERIFY_THROWS(await(provider.selectAllOrders(kStore)), FormatError);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("orders") << "orders";
        QTest::newRow("carts") << "carts";
    }
    // A 0 is asked again at every call; the first non-zero count is kept for the run.
    void counts()
    {
        QFETCH(QString, kind);
        // Each kind has its own count endpoint, so the request counts below only see the asked
        // kind's calls.
        const QString path = kind == "orders" ? "order/store/count" : "cart/store/count";
        OrderProvider provider;
        auto select = [&] {
            return await(kind == "orders" ? provider.selectOrderCount()
                                          : provider.selectCartCount());
        };
        m_service->records["counts"].insert(kind, {{"value", 0}});
        QCOMPARE(select(), 0);
        QCOMPARE(select(), 0);
        // Two calls with a 0 answer made two requests: a zero is never cached.
        QCOMPARE(m_service->requestsTo(path).size(), 2);

        m_service->records["counts"].insert(kind, {{"value", 3}});
        QCOMPARE(select(), 3);
        m_service->records["counts"].insert(kind, {{"value", 5}});
        // The service now says 5, but the cached 3 is returned, and only one more request was made
        // (2 + 1 = 3).
        QCOMPARE(select(), 3);
        QCOMPARE(m_service->requestsTo(path).size(), 3);

        // Sign-out forgets the counts.
        provider.clearSession();
        // clearSession zeroes both cached counts, whichever kind this row uses.
        QCOMPARE(provider.cachedOrderCount, 0);
        QCOMPARE(provider.cachedCartCount, 0);
        // With the cache cleared the next call asks again and gets the service's current value, 5.
        QCOMPARE(select(), 5);
    }

    void countsThatCannotBeRead()
    {
        OrderProvider provider;
        m_service->records["counts"].insert("orders", {{"value", "three"}});
        // A count that is not a number throws FormatError and leaves the cache at 0.
        VERIFY_THROWS(await(provider.selectOrderCount()), FormatError);
        QCOMPARE(provider.cachedOrderCount, 0);
        m_service->setMode(ServiceDouble::Mode::Refuse);
        // Unlike selectAllOrders, a refused or unreachable count read gives 0 instead of throwing.
        QCOMPARE(await(provider.selectCartCount()), 0);
        qunsetenv("VANTRO_SERVICE_URL");
        QCOMPARE(await(provider.selectOrderCount()), 0);
    }

    void statusPosts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("fields"); // besides the four every post has

        // Every row's expected form also gets invoiceID, storeID, employeeID and orderStatusDate
        // added in statusPosts.
        QTest::newRow("cancel") << "cancel" << 0 << "order/cancel" << QVariantMap{{"paid", "1"}};
        // Marking paid posts the whole amount (27.5) as totalPaid and "0.0" as balanceLeft;
        // reversing does the opposite.
        QTest::newRow("paid") << "paid" << 1 << "order/paid"
                              << QVariantMap{
                                     {"paid", "1"}, {"totalPaid", "27.5"}, {"balanceLeft", "0.0"}};
        QTest::newRow("payment reversed")
            << "paid" << 0 << "order/paid"
            << QVariantMap{{"paid", "0"}, {"totalPaid", "0.0"}, {"balanceLeft", "27.5"}};
        QTest::newRow("delivered")
            << "delivered" << 1 << "order/delivered" << QVariantMap{{"delivered", "1"}};
        QTest::newRow("delivery reversed")
            << "delivered" << 0 << "order/delivered" << QVariantMap{{"delivered", "0"}};
        QTest::newRow("dispatched")
            << "dispatched" << 1 << "order/dispatched" << QVariantMap{{"dispatched", "1"}};
        // The value column is unused for "seen"; the genInvoiceID here is overwritten in
        // statusPosts by the number actually sent, once its shape is checked.
        QTest::newRow("seen") << "seen" << 0 << "order/seen"
                              << QVariantMap{{"seen", "1"}, {"genInvoiceID", "st7-?-?"}};
    }
    void statusPosts()
    {
        QFETCH(QString, action);
        QFETCH(int, value);
        QFETCH(QString, path);
        QFETCH(QVariantMap, fields);
        addOrder(textOrder());
        OrderProvider provider;
        // The fixed clock makes orderStatusDate "2024-03-05", and the seed fixes the random part
        // of any order number.
        provider.setClock([] { return kNow; });
        provider.seedRandom(7);
        const InvoiceSchema order = *await(provider.selectAllOrders(kStore)).first();
        // Kept to show that posting a status does not change the order passed in.
        const InvoiceSchema before = order;

        OrderAnswer answer;
        if (action == "cancel")
            answer = await(provider.cancelOrder(order));
        else if (action == "paid")
            answer = await(provider.markAsPaid(order, value));
        else if (action == "delivered")
            answer = await(provider.markAsDelivered(order, value));
        else if (action == "dispatched")
            answer = await(provider.markAsDispatched(order, value));
        else
            answer = await(provider.markAsSeen(order));
        QVERIFY(answer.status);

        const auto sent = m_service->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QVariantMap expected = fields;
        expected.insert({{"invoiceID", "ord-1"},
                         {"storeID", kStore},
                         {"employeeID", "emp-9"},
                         {"orderStatusDate", "2024-03-05"}});
        // A seen post carries a newly generated order number: 14 characters, starting "st7-",
        // ending in "-" and five digits taken from the clock's milliseconds.
        if (action == "seen") {
            const QString number = sent.first().form.value("genInvoiceID").toString();
            QCOMPARE(number.size(), 14);
            QCOMPARE(number.left(4), QString("st7-"));
            QCOMPARE(number.right(6), "-" + QString::number(kNow).mid(2, 5));
            expected.insert("genInvoiceID", number);
        }
        // The whole form is compared, so any extra or missing field fails the row.
        QCOMPARE(sent.first().form, expected);
        // The record itself is left for the caller to change.
        QCOMPARE(order.toMap(), before.toMap());
    }

    // An order amount beyond what money holds is passed on, and shown, by
    // its own text: never as 0.
    void amountBeyondMoneyKeepsItsText_data()
    {
        // The amount column is a QVariant so that both text and a JSON number can be fed in.
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("totalPaid");
        QTest::addColumn<QString>("balanceLeft");
        QTest::addColumn<QString>("shown");
        // Ten trillion is beyond the largest value Money holds, so both the posted fields and the
        // formatted text are the amount's own text with ".0" added.
        QTest::newRow("text, paid") << QVariant("10000000000000") << 1 << "10000000000000.0"
                                    << "0.0"
                                    << "10000000000000.0";
        QTest::newRow("text, reversed") << QVariant("10000000000000") << 0 << "0.0"
                                        << "10000000000000.0"
                                        << "10000000000000.0";
        // Below the top in whole units but with a third decimal that still puts it beyond, so it
        // is kept as text too.
        QTest::newRow("a fils beyond") << QVariant("9000000000000.001") << 1 << "9000000000000.001"
                                       << "0.0"
                                       << "9000000000000.001";
        QTest::newRow("a JSON number") << QVariant(1e13) << 1 << "10000000000000.0"
                                       << "0.0"
                                       << "10000000000000.0";
        // The largest amount Money holds: it is formatted as money with currency and grouping,
        // unlike the rows above.
        QTest::newRow("the top") << QVariant("8999999999999.999") << 1 << "8999999999999.999"
                                 << "0.0"
                                 << "KWD8,999,999,999,999.999";
    }
    void amountBeyondMoneyKeepsItsText()
    {
        QFETCH(QVariant, amount);
        QFETCH(int, paid);
        QFETCH(QString, totalPaid);
        QFETCH(QString, balanceLeft);
        QFETCH(QString, shown);
        QVariantMap order = textOrder();
        order.insert("amount", amount);
        addOrder(order);
        OrderProvider provider;
        const InvoiceSchema read = *await(provider.selectAllOrders(kStore)).first();
        // The amount is set even when Money cannot hold it, so it is never read as an unset value.
        QVERIFY(read.amount);
        QCOMPARE(money_format::format(*read.amount, "KWD"), shown);
        // The paid flag decides which of totalPaid and balanceLeft gets the full amount text and
        // which gets "0.0".
        QVERIFY(await(provider.markAsPaid(read, paid)).status);
        const auto sent = m_service->requestsTo("order/paid");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("totalPaid").toString(), totalPaid);
        QCOMPARE(sent.first().form.value("balanceLeft").toString(), balanceLeft);
    }

    void refusedAndUnreachablePostsSayWhy()
    {
        addOrder(textOrder());
        OrderProvider provider;
        InvoiceSchema unknown = *await(provider.selectAllOrders(kStore)).first();
        unknown.invoiceID = "ord-404";
        // An invoiceID the double does not know gives a false status and the double's message;
        // status posts do not throw.
        OrderAnswer answer = await(provider.markAsDispatched(unknown, 1));
        QVERIFY(!answer.status);
        QCOMPARE(answer.message, QString("Order not found"));

        qunsetenv("VANTRO_SERVICE_URL");
        // With no service address the post also returns a false status, this time with the network
        // message.
        answer = await(provider.cancelOrder(unknown));
        QVERIFY(!answer.status);
        QCOMPARE(answer.message, QString("Network does not exist"));
        // Nothing of an order is kept locally or queued.
        QVERIFY(await(DBHelper::rawQuery("SELECT * FROM sync_history")).isEmpty());
    }

    // Two providers with the same clock and seed must produce identical numbers of the form "st7-"
    // + four letters or digits + "-" + five clock digits, 14 characters in all.
    void orderNumbers()
    {
        InvoiceSchema order;
        order.storeID = kStore;
        OrderProvider a;
        a.setClock([] { return kNow; });
        a.seedRandom(42);
        OrderProvider b;
        b.setClock([] { return kNow; });
        b.seedRandom(42);
        const QString number = a.orderNumber(order);
        QCOMPARE(number.size(), 14);
        QCOMPARE(number.at(3), QChar('-'));
        QCOMPARE(number.at(8), QChar('-'));
        QCOMPARE(number.left(3), QString("st7"));
        QCOMPARE(number.mid(9), QString::number(kNow).mid(2, 5));
        QVERIFY(number.mid(4, 4).contains(QRegularExpression("^[A-Za-z0-9]{4}$")));
        // Same seed, same clock: the same number.
        QCOMPARE(b.orderNumber(order), number);

        // Providers seeded by the system differ from one run (and one holder) to the next.
        OrderProvider c;
        // c and d are left unseeded, so their three random strings each are expected to differ.
        OrderProvider d;
        QStringList fromC;
        QStringList fromD;
        for (int i = 0; i < 3; ++i) {
            fromC.append(c.getRandomString());
            fromD.append(d.getRandomString());
        }
        QVERIFY(fromC != fromD);
    }
};

VANTRO_TEST_MAIN(TestOrderProvider)
#include "test_order_provider.moc"
