#include "await.h"
#include "product_fixture.h"
#include "service_double.h"
#include "test_env.h"

#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "helper/money_format.h"
#include "helper/settings.h"
#include "models/customer_model.h"
#include "models/invoice_model.h"
#include "models/login_model.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include <csignal>

using vantro_test::await;
using vantro_test::kProductStore;
using vantro_test::localProduct;
using vantro_test::productRow;
using vantro_test::syncQueue;
using Fault = ServiceDouble::Fault;

namespace {

const QString kStore = QStringLiteral("store-1"); // the fixture's store
const QString kEmployee = QStringLiteral("employee-7");
const QString kWalkInID = QStringLiteral("1c973630a00311eb9497f785aa161222");

ProductSchema line(const QString &productID, const QString &quantity, const QString &price = "1500",
                   const QString &cost = "1000")
{
    ProductSchema l;
    l.productID = productID;
    l.productName = "Name " + productID;
    l.categoryID = "c1";
    l.sellingPrice = price;
    l.costPrice = cost;
    l.tax = "0.5";
    l.itemsSelected = quantity;
    return l;
}

InvoicePtr sale(const QList<ProductSchema> &lines, double amount, double paid,
                std::optional<CustomerSchema> customer = std::nullopt)
{
    auto invoice = std::make_shared<InvoiceSchema>();
    invoice->storeID = kStore;
    invoice->employeeID = "record-employee";
    invoice->products = lines;
    invoice->amount = Money::parse(amount);
    invoice->totalPaid = Money::parse(paid);
    invoice->balanceLeft = Money::parse(amount) - Money::parse(paid);
    invoice->customer = customer;
    return invoice;
}

CustomerSchema customer(const QString &id, const QString &name, const QString &spent,
                        const QString &debt)
{
    CustomerSchema c;
    c.customerID = id;
    c.storeID = kStore;
    c.name = name;
    c.mobile = "555-0100";
    c.address = "1 Main Street";
    c.totalSpent = spent;
    c.debt = debt;
    return c;
}

void seedCustomer(const CustomerSchema &c)
{
    QVariantMap row = c.toMap();
    row.remove("isRegistered");
    await(DBHelper::insert("customers", row));
}

QVariantMap storedCustomer(const QString &id)
{
    const auto rows =
        await(DBHelper::rawQuery("SELECT * FROM customers WHERE customerID = ?", {id}));
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QString totals(const QString &customerID)
{
    const QVariantMap row = storedCustomer(customerID);
    return row.value("totalSpent").toString() + "/" + row.value("debt").toString();
}

QList<QVariantMap> rows(const QString &sql, const QVariantList &args = {})
{
    return await(DBHelper::rawQuery(sql, args));
}

QString stock(const QString &productID)
{
    const QVariantMap row = localProduct(productID);
    return row.value("itemsLeft").toString() + "/" + row.value("oldItemsLeft").toString();
}

// Everything a sale, payment or deletion may touch, for "as before" checks.
QStringList state()
{
    QStringList out;
    for (const auto &row :
         rows("SELECT invoiceID, totalPaid, balanceLeft FROM invoices ORDER BY rowid"))
        out << "invoice " + row.value("invoiceID").toString() + " " +
                   row.value("totalPaid").toString() + " " + row.value("balanceLeft").toString();
    for (const auto &row :
         rows("SELECT invoiceID, productID, itemsSelected FROM invoice_products ORDER BY rowid"))
        out << "line " + row.value("invoiceID").toString() + " " +
                   row.value("productID").toString();
    for (const auto &row :
         rows("SELECT productID, itemsLeft, oldItemsLeft FROM products ORDER BY productID"))
        out << "product " + row.value("productID").toString() + " " +
                   row.value("itemsLeft").toString() + "/" + row.value("oldItemsLeft").toString();
    for (const auto &row :
         rows("SELECT customerID, totalSpent, debt FROM customers ORDER BY customerID"))
        out << "customer " + row.value("customerID").toString() + " " +
                   row.value("totalSpent").toString() + "/" + row.value("debt").toString();
    for (const auto &row : rows("SELECT invoiceID, totalPaid FROM listed_payments"))
        out << "kept " + row.value("invoiceID").toString() + " " +
                   row.value("totalPaid").toString();
    out << syncQueue();
    return out;
}

// A stored invoice with its lines, as another device or an earlier sale left it.
void addInvoice(DbBatch &batch, const QString &id, const QString &customerID, const QString &name,
                const QString &amount, const QString &paid, const QString &balance,
                const QList<QPair<QString, QString>> &lines = {}, const QString &gen = {})
{
    const QString number = gen.isEmpty() ? "gen" + id : gen;
    batch.insert("invoices", {{"invoiceID", id},
                              {"storeID", kStore},
                              {"employeeID", kEmployee},
                              {"genInvoiceID", number},
                              {"amount", amount},
                              {"totalPaid", paid},
                              {"balanceLeft", balance},
                              {"note", ""},
                              {"customerName", name},
                              {"customerID", customerID},
                              {"dateRecord", "2024-01-02"},
                              {"createdAt", "January 2, 2024 9:00 AM"},
                              {"seen", 0},
                              {"paid", 0},
                              {"delivered", 0},
                              {"dispatched", 0}});
    int n = 0;
    for (const auto &[productID, quantity] : lines) {
        batch.insert("invoice_products", {{"invoiceProductID", id + "-" + QString::number(n++)},
                                          {"invoiceID", id},
                                          {"storeID", kStore},
                                          {"productID", productID},
                                          {"productName", "Name " + productID},
                                          {"sellingPrice", "2.5"},
                                          {"costPrice", "1.25"},
                                          {"tax", "0"},
                                          {"categoryID", "c1"},
                                          {"genInvoiceID", number},
                                          {"itemsSelected", quantity},
                                          {"dateRecord", "2024-01-02"},
                                          {"createdAt", "January 2, 2024 9:00 AM"}});
    }
}

void storeInvoice(const QString &id, const QString &customerID, const QString &name,
                  const QString &amount, const QString &paid, const QString &balance,
                  const QList<QPair<QString, QString>> &lines = {}, const QString &gen = {})
{
    DbBatch batch;
    addInvoice(batch, id, customerID, name, amount, paid, balance, lines, gen);
    await(DBHelper::transaction(batch));
}

InvoicePtr readBack(const QString &invoiceID)
{
    const auto map = await(InvoiceModel::selectLocal(invoiceID));
    if (!map)
        return nullptr;
    return InvoiceProvider::setInvoice({*map}).first();
}

QJsonArray jsonArray(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).array();
}

QStringList idsOf(const InvoiceList &list)
{
    QStringList ids;
    for (const InvoicePtr &i : list)
        ids << i->invoiceID.value_or("?");
    return ids;
}

} // namespace

class TestInvoiceModel : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    QString m_mode;

    void setMode(const QString &mode)
    {
        m_mode = mode;
        if (mode == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
        else if (mode == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse);
    }
    static void addModes()
    {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"online", "refused", "offline"})
            QTest::newRow(mode) << QString(mode);
    }
    void seedStock()
    {
        vantro_test::seedProduct(nullptr, productRow("A", "c1", "Apples", 10, "2.5"));
        vantro_test::seedProduct(nullptr, productRow("B", "c1", "Bread", 0, "3"));
    }
    // Ada as the service holds her before a write.
    void serviceCustomer(const QString &spent, const QString &debt)
    {
        m_service->records["customers"].insert(
            "C1",
            {{"customerID", "C1"}, {"storeID", kStore}, {"totalSpent", spent}, {"debt", debt}});
    }
    // The queue as a write left it. Online, the write starts a queue pass
    // that sends the customer's change: once it has arrived (its entry gone)
    // the service holds the customer's new totals ("totalSpent/debt").
    void checkQueueAfterWrite(const QString &mode, QStringList expected,
                              const QString &serviceTotals)
    {
        if (mode == "online") {
            QTRY_VERIFY_WITH_TIMEOUT(!syncQueue().contains("customers/C1/update"), 30000);
            const QVariantMap held = m_service->records["customers"].value("C1");
            QCOMPARE(held.value("totalSpent").toString() + "/" + held.value("debt").toString(),
                     serviceTotals);
            expected.removeAll("customers/C1/update");
        }
        QCOMPARE(syncQueue(), expected);
    }
    QList<ServiceDouble::Request> sent(const QString &path) const
    {
        return m_service->requestsTo(path);
    }
    // An invoice as listed from the service, of which the device holds no row.
    void listOnService(const QString &id, const QString &paid, const QString &balance)
    {
        m_service->records["invoices"].insert(id, {{"invoiceID", id},
                                                   {"storeID", kStore},
                                                   {"customerID", "C1"},
                                                   {"totalPaid", paid},
                                                   {"balanceLeft", balance}});
    }
    // Ada owing 40 on both sides, all of it on S1, which only the service
    // holds (60.0 paid of 100).
    void seedListedInvoice()
    {
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        serviceCustomer("100.0", "40.0");
        listOnService("S1", "60.0", "40.0");
    }
    static InvoicePtr listed(const QString &id, const QString &paid, const QString &balance)
    {
        auto invoice = std::make_shared<InvoiceSchema>();
        invoice->invoiceID = id;
        invoice->storeID = kStore;
        invoice->customer = customer("C1", "Ada", "100.0", "40.0");
        invoice->totalPaid = Money::parse(paid);
        invoice->balanceLeft = Money::parse(balance);
        return invoice;
    }
    QString onService(const QString &id) const
    {
        const QVariantMap held = m_service->records["invoices"].value(id);
        return held.value("totalPaid").toString() + "/" + held.value("balanceLeft").toString();
    }
    // The payment kept for an invoice only the service holds: "paid/balance
    // taken <paid as the service was last seen to hold it>"; empty for none.
    static QString kept(const QString &id)
    {
        const QList<QVariantMap> found =
            rows("SELECT * FROM listed_payments WHERE invoiceID = ?", {id});
        if (found.isEmpty())
            return {};
        const QVariantMap &row = found.first();
        return row.value("totalPaid").toString() + "/" + row.value("balanceLeft").toString() +
               " taken " + row.value("takenPaid").toString();
    }
    // Healthy passes until nothing is queued (one asked for while another
    // runs follows it).
    void heal()
    {
        const auto passed = [] {
            fireAndForget(func_helper::syncData(kStore), "test pass");
            return syncQueue().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(passed(), 30000);
    }

    // Ada owing 40 on S1, listed from the service; 15 paid on it while the
    // service is busy: kept.
    void keepABusyPayment()
    {
        seedListedInvoice();
        m_service->faultFor = [](const ServiceDouble::Request &r) {
            return r.path == "update" ? Fault::Busy503 : Fault::None;
        };
        QVERIFY(
            await(InvoiceModel::update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr))
                .value("status")
                .toBool());
    }

private slots:
    void init()
    {
        vantro_test::resetData();
        KHTTP::setTimeoutMs(5000);
        m_service = new ServiceDouble(this);
        m_service->install();
        await(LoginModel::insertDB("store", kStore, m_service->issueToken(kStore)));
        settings::setValue(settings::kId, kEmployee);
        m_mode.clear();
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // --- sale ---

    void walkInSale_data() { addModes(); }
    void walkInSale()
    {
        QFETCH(QString, mode);
        seedStock();
        setMode(mode);
        InvoiceProvider provider;
        const InvoicePtr invoice =
            sale({line("A", "2"), line("B", "1", "3"), line("A", "3", "2.5", "1.5")}, 30, 30);
        QCOMPARE(await(provider.insert(invoice)), 1);

        const auto stored = rows("SELECT * FROM invoices");
        QCOMPARE(stored.size(), 1);
        const QVariantMap row = stored.first();
        const QString invoiceID = row.value("invoiceID").toString();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QCOMPARE(row.value("employeeID").toString(),
                 kEmployee); // the signed-in user, not the record's
        QCOMPARE(row.value("amount").toString(), "30.0");
        QCOMPARE(row.value("balanceLeft").toString(), "0.0");
        QCOMPARE(row.value("customerName").toString(), "Walking Customer");
        QCOMPARE(row.value("customerID").toString(), kWalkInID);
        QCOMPARE(row.value("dateRecord").toString(), today);
        QCOMPARE(row.value("seen").toInt() + row.value("paid").toInt() +
                     row.value("dispatched").toInt(),
                 0);
        QVERIFY(row.value("isSynced").isNull());

        // Local lines keep the texts as they were, in line order.
        const auto lines = rows("SELECT * FROM invoice_products ORDER BY rowid");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).value("sellingPrice").toString(), "1500");
        QCOMPARE(lines.at(1).value("productID").toString(), "B");
        QCOMPARE(lines.at(2).value("itemsSelected").toString(), "3");
        QCOMPARE(lines.at(2).value("genInvoiceID"), row.value("genInvoiceID"));

        // Two lines of one product lower its stock by both.
        QCOMPARE(stock("A"), "5/5");
        QCOMPARE(stock("B"), "-1/-1");

        if (mode == "offline") {
            QVERIFY(sent("add").isEmpty());
        } else {
            const auto posts = sent("add");
            QCOMPARE(posts.size(), 1);
            const QVariantMap form = posts.first().form;
            QCOMPARE(form.size(), 13);
            for (const char *key :
                 {"invoiceID", "storeID", "employeeID", "genInvoiceID", "amount", "totalPaid",
                  "balanceLeft", "note", "customerName", "customerID", "dateRecord", "createdAt"})
                QCOMPARE(form.value(key).toString(), row.value(key).toString());
            QCOMPARE(form.value("totalPaid").toString(), "30.0");
            // The lines: members in order, prices as numbers, quantities as whole numbers.
            const QString text = form.value("products").toString();
            QVERIFY(text.contains("\"sellingPrice\":1500.0,\"costPrice\":1000.0,"));
            QVERIFY(text.contains("\"itemsSelected\":2,"));
            const QJsonArray served = jsonArray(text);
            QCOMPARE(served.size(), 3);
            QCOMPARE(served.at(0).toObject().keys().size(), 13);
            QVERIFY(text.startsWith("[{\"invoiceProductID\":"));
            QVERIFY(served.at(0).toObject().value("tax").isDouble());
            QCOMPARE(served.at(2).toObject().value("itemsSelected").toInt(), 3);
            QVERIFY(served.at(0).toObject().value("invoiceProductID").toString() !=
                    lines.at(0).value("invoiceProductID").toString());
        }
        // The stock the sale moved is queued with it, for the product's write
        // (the till's write-back) or the next pass to send.
        const QStringList stockQueue{"products/A/update", "products/B/update"};
        const QStringList expectedQueue =
            mode == "online" ? stockQueue
                             : QStringList{"invoices/" + invoiceID + "/insert"} + stockQueue;
        QCOMPARE(syncQueue(), expectedQueue);

        // Listed as stored; the page cache was never read, so the sale stays out of it.
        QCOMPARE(idsOf(provider.newInvoices()), QStringList{invoiceID});
        QVERIFY(provider.invoices().isEmpty());
        QCOMPARE(provider.newInvoices().first()->products.size(), 3);
        QCOMPARE(provider.newInvoices().first()->customer->name, "Walking Customer");
    }

    void customerSale_data() { addModes(); }
    void customerSale()
    {
        QFETCH(QString, mode);
        seedStock();
        seedCustomer(customer("C1", "Ada", "100", "5.0"));
        m_service->records["customers"].insert("C1", {{"customerID", "C1"}, {"storeID", kStore}});
        setMode(mode);
        InvoiceProvider provider;
        // The sale completion raised the totals on its copy already: the stored row decides.
        const InvoicePtr invoice =
            sale({line("A", "1", "30")}, 30, 10, customer("C1", "Ada", "130.0", "25.0"));
        await(provider.insert(invoice));

        QCOMPARE(totals("C1"), "130.0/25.0");
        QCOMPARE(invoice->customer->debt, "25.0");
        QCOMPARE(invoice->customer->totalSpent, "130.0");
        if (mode != "online") // online, the queue pass that follows may have sent it already
            QVERIFY(syncQueue().contains("customers/C1/update"));
        const QVariantMap row = rows("SELECT * FROM invoices").first();
        QCOMPARE(row.value("customerID").toString(), "C1");
        QCOMPARE(row.value("customerName").toString(), "Ada");
        QCOMPARE(row.value("balanceLeft").toString(), "20.0");
        QCOMPARE(provider.newInvoices().first()->customer->address, "1 Main Street");
        // The queue pass that follows the sale takes the stored totals to the service.
        if (mode == "online") {
            QTRY_VERIFY_WITH_TIMEOUT(!sent("update_customer").isEmpty(), 10000);
            const QVariantMap form = sent("update_customer").first().form;
            QCOMPARE(form.value("debt").toString(), "25.0");
            QCOMPARE(form.value("totalSpent").toString(), "130.0");
            QTRY_VERIFY_WITH_TIMEOUT(syncQueue().isEmpty(), 10000);
        }
    }

    // A sale whose answer comes after its store signed out and another
    // signed in starts no pass for its store in the new session (that pass
    // would send with the new session's token); the new store's own pass
    // runs and sends the new store's change, and the sale's customer change
    // waits for its store.
    void aSaleEndingAfterItsSessionStartsNoPassForItsStore()
    {
        const QString otherStore = "store-2";
        seedStock();
        seedCustomer(customer("C1", "Ada", "100", "5.0"));
        CustomerSchema other = customer("C2", "Bea", "10", "0");
        other.storeID = otherStore;
        seedCustomer(other);
        for (const CustomerSchema &c : {customer("C1", "Ada", "100", "5.0"), other})
            m_service->records["customers"].insert(
                *c.customerID, {{"customerID", *c.customerID}, {"storeID", *c.storeID}});
        m_service->setMode(ServiceDouble::Mode::Hold, "add");
        InvoiceProvider provider;
        auto insert = provider.insert(
            sale({line("A", "1", "30")}, 30, 10, customer("C1", "Ada", "130.0", "25.0")));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        await(LoginModel::deleteDB());
        await(LoginModel::insertDB("store", otherStore, m_service->issueToken(otherStore)));
        await(func_helper::setSync("customers", "C2", "update"));
        m_service->resetMode();
        m_service->releaseHeld();
        await(std::move(insert));

        await(func_helper::syncData(otherStore));
        const auto updates = sent("update_customer");
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates.first().form.value("customerID").toString(), QString("C2"));
        QCOMPARE(m_service->tokenUser(updates.first().header("token")), otherStore);
        QVERIFY(syncQueue().contains("customers/C1/update"));
    }

    void customerCases()
    {
        seedStock();
        qunsetenv("VANTRO_SERVICE_URL");
        InvoiceProvider provider;
        // Not held: stored from the given record, whose totals include the sale.
        await(provider.insert(
            sale({line("A", "1")}, 12.5, 2.5, customer("C2", "Bo", "12.5", "10.0"))));
        QCOMPARE(totals("C2"), "12.5/10.0");
        QCOMPARE(storedCustomer("C2").value("mobile").toString(), "555-0100");
        // A customer named "Walking Customer" is left as it is.
        seedCustomer(customer("W", "Walking Customer", "0", "0"));
        await(provider.insert(
            sale({line("A", "1")}, 5, 0, customer("W", "Walking Customer", "0", "0"))));
        QCOMPARE(totals("W"), "0/0");
        QVERIFY(!syncQueue().contains("customers/W/update"));
        // Exact money: ten sales of 0.1 raise the debt by exactly 1.
        seedCustomer(customer("C3", "Cy", "0", "0"));
        for (int i = 0; i < 10; ++i)
            await(provider.insert(sale({}, 0.1, 0, customer("C3", "Cy", "x", "x"))));
        QCOMPARE(totals("C3"), "1.0/1.0");
    }

    void invoiceNumber()
    {
        qunsetenv("VANTRO_SERVICE_URL");
        InvoiceProvider first;
        InvoiceProvider second;
        first.setRandomSeed(7);
        second.setRandomSeed(7);
        first.setClock([] { return qint64(1718123456789); });
        const InvoicePtr invoice = sale({}, 0, 0);
        invoice->storeID = "abcdef";
        await(first.insert(invoice));
        const QString number =
            rows("SELECT genInvoiceID FROM invoices").first().value("genInvoiceID").toString();
        QCOMPARE(number.size(), 12);
        QVERIFY(number.startsWith("abc"));
        QVERIFY(number.endsWith("18123"));
        // The same seed gives the same four characters; they come from the alphabet.
        QCOMPARE(number.mid(3, 4), second.getRandomString());
        const QRegularExpression alphabet("^[A-Za-z0-9]{4}$");
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString text = first.getRandomString();
            QVERIFY(alphabet.match(text).hasMatch());
            seen.insert(text);
        }
        QVERIFY(seen.size() > 40);
        // A sale without lines writes no lines and posts an empty list.
        QCOMPARE(rows("SELECT * FROM invoice_products").size(), 0);
    }

    void failedSaleStoresNothing_data() { addModes(); }
    void failedSaleStoresNothing()
    {
        QFETCH(QString, mode);
        seedStock();
        seedCustomer(customer("C1", "Ada", "100", "5.0"));
        await(
            InvoiceProvider().insert(sale({line("A", "1")}, 1, 0, customer("C1", "Ada", "", ""))));
        // The queue pass that follows the sale takes the customer's totals to
        // the service: the state is compared once it has.
        QTRY_VERIFY_WITH_TIMEOUT(!syncQueue().join(' ').contains("customers/C1"), 10000);
        setMode(mode);
        const QStringList before = state();
        // The second line fails inside the transaction.
        await(DBHelper::rawQuery(
            "CREATE TRIGGER fail_line BEFORE INSERT ON invoice_products "
            "WHEN NEW.productID = 'B' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        InvoiceProvider provider;
        VERIFY_THROWS(await(provider.insert(sale({line("A", "2"), line("B", "1")}, 9, 1,
                                                 customer("C1", "Ada", "", "")))),
                      DbError);
        QCOMPARE(state(), before);
        QVERIFY(provider.newInvoices().isEmpty());

        // A line that does not parse fails before anything is sent or stored.
        m_service->clearLog();
        VERIFY_THROWS(await(provider.insert(sale({line("A", "1"), line("A", "1.5")}, 9, 1))),
                      FormatError);
        VERIFY_THROWS(await(provider.insert(sale({line("A", "1", "abc")}, 9, 1))), FormatError);
        QVERIFY(sent("add").isEmpty());
        QCOMPARE(state(), before);
    }

    // A sale whose customer's stored debt plus its balance passes what money
    // holds is refused before anything is sent: nothing stored, nothing
    // posted, however often the cashier presses Sell.
    void aSaleRefusedHereIsNeverSent()
    {
        seedStock();
        seedCustomer(customer("C1", "Ada", "0", "8999999999999.0"));
        m_service->records["customers"].insert("C1", {{"customerID", "C1"}, {"storeID", kStore}});
        const QStringList before = state();
        InvoiceProvider provider;
        for (int press = 0; press < 2; ++press) {
            VERIFY_THROWS(await(provider.insert(sale({line("A", "1", "30")}, 30, 0,
                                                     customer("C1", "Ada", "30.0", "0")))),
                          AmountError);
            QVERIFY(sent("add").isEmpty());
            QCOMPARE(state(), before);
            QVERIFY(syncQueue().isEmpty());
        }
        QVERIFY(m_service->records["invoices"].isEmpty());
    }

    // Sales in a child process killed at random moments: each sale is whole or absent.
    void killedSales()
    {
        const QString dbPath = DBHelper::databasePath();
        qunsetenv("VANTRO_SERVICE_URL");
        for (const QString id : {"A", "B", "C", "D"})
            vantro_test::seedProduct(nullptr, productRow(id, "c1", id, 100000, "1"));
        seedCustomer(customer("C1", "Ada", "0", "0"));
        DBHelper::closeForTesting();

        auto *random = QRandomGenerator::global();
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VANTRO_CHILD_DB", dbPath);
            env.insert("VANTRO_CHILD_APP", QCoreApplication::applicationName());
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start();
            QVERIFY(child.waitForStarted(10000));
            // Wait for its first sale, then a random moment more.
            QVERIFY(child.waitForReadyRead(30000));
            vantro_test::spin(int(random->bounded(5, 120)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
        }

        // Every stored sale is whole: four lines, one of each product, one unit each.
        const auto invoices = rows("SELECT invoiceID FROM invoices");
        QVERIFY(!invoices.isEmpty());
        const int n = int(invoices.size());
        for (const auto &invoice : invoices) {
            QCOMPARE(rows("SELECT * FROM invoice_products WHERE invoiceID = ?",
                          {invoice.value("invoiceID")})
                         .size(),
                     4);
        }
        for (const QString id : {"A", "B", "C", "D"})
            QCOMPARE(stock(id), QString("%1/%1").arg(100000 - n));
        QCOMPARE(totals("C1"), QString("%1.0/%1.0").arg(n));
        const QStringList queue = syncQueue();
        QCOMPARE(queue.filter("/insert").size(), n);
        QCOMPARE(queue.filter("customers/C1/update").size(), 1);
    }

    // --- reads ---

    void pages()
    {
        qunsetenv("VANTRO_SERVICE_URL");
        DbBatch batch;
        for (int i = 0; i < 250; ++i) {
            const QString id = QString("I%1").arg(i, 3, 10, QChar('0'));
            addInvoice(batch, id, kWalkInID, "Walking Customer", "10", "10", "0",
                       {{"A", QString::number(i)}, {"B", "1"}});
        }
        await(DBHelper::transaction(batch));
        storeInvoice("X1", kWalkInID, "Walking Customer", "1", "1", "0", {{"A", "1"}});
        await(DBHelper::rawQuery("UPDATE invoices SET storeID = 'other' WHERE invoiceID = 'X1'"));

        QStringList all;
        for (int offset : {0, 100, 200, 300}) {
            const auto page = await(InvoiceModel::selectByLimit(kStore, offset));
            QCOMPARE(page.size(), qBound(0, 250 - offset, 100));
            for (const QVariantMap &map : page) {
                const QString id = map.value("invoiceID").toString();
                all << id;
                const QVariantList lines = map.value("products").toList();
                QCOMPARE(lines.size(), 2);
                QCOMPARE(lines.at(0).toMap().value("invoiceID").toString(), id);
                QCOMPARE(lines.at(0).toMap().value("itemsSelected").toString(),
                         QString::number(id.mid(1).toInt()));
                QCOMPARE(map.value("customer").toMap().value("customerID").toString(), kWalkInID);
            }
        }
        QCOMPARE(all.size(), 250);
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 250);
        QCOMPARE(all.first(), "I000");
        QCOMPARE(all.last(), "I249");
        QVERIFY(await(InvoiceModel::getProductByIDs(kStore, "")).isEmpty());

        // The holder: a sale before the first read does not stand in for the first page.
        seedStock();
        InvoiceProvider provider;
        QSignalSpy changed(&provider, &ChangeNotifier::changed);
        await(provider.insert(sale({line("A", "1")}, 1, 1)));
        const InvoiceList first = await(provider.fetchByLimit(kStore, 0));
        QCOMPARE(first.size(), 100);
        QCOMPARE(first.first()->invoiceID, "I000");
        QCOMPARE(changed.count(), 1);
        const InvoiceList again =
            await(provider.fetchByLimit(kStore, 0)); // the cache, not read again
        QCOMPARE(changed.count(), 1);
        QVERIFY(again.first().get() == first.first().get());
        // A sale after the read is appended; the next page still starts after I099.
        await(provider.insert(sale({line("A", "1")}, 2, 2)));
        QCOMPARE(provider.invoices().size(), 101);
        QCOMPARE(await(provider.fetchByLimit(kStore, 101)).size(), 201);
        QCOMPARE(provider.invoices().at(101)->invoiceID, "I100");
        await(provider.fetchByLimit(kStore, 201));
        const QStringList ids = idsOf(provider.invoices());
        QCOMPARE(ids.size(), 252); // 250, the sale made before the read, the one after: no repeats
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 252);
        provider.clearSession();
        QVERIFY(provider.invoices().isEmpty() && provider.newInvoices().isEmpty());
    }

    void search()
    {
        storeInvoice("L1", "C9", "Gone Customer", "10", "10", "0", {{"A", "1"}}, "abcXy1234567");
        storeInvoice("L2", kWalkInID, "Walking Customer", "10", "10", "0", {}, "abcQQ7654321");
        // The service's own invoice, answered with numbers for amounts and flags.
        m_service->records["invoices"].insert("S1", {{"invoiceID", "S1"},
                                                     {"storeID", kStore},
                                                     {"genInvoiceID", "srvXY0000001"},
                                                     {"amount", 1500},
                                                     {"totalPaid", "1500.0"},
                                                     {"seen", "1"},
                                                     {"_order", 0}});
        InvoiceProvider provider;
        const InvoiceList online = await(provider.search(kStore, "xy"));
        QCOMPARE(idsOf(online), QStringList{"S1"});
        QCOMPARE(online.first()->amount, Money::fromInt(1500));
        QCOMPARE(online.first()->balanceLeft, Money());
        QCOMPARE(online.first()->seen, 1);

        qunsetenv("VANTRO_SERVICE_URL");
        QCOMPARE(idsOf(await(provider.search(kStore, "XY"))), QStringList{"L1"});
        QCOMPARE(idsOf(await(provider.search(kStore, "abc"))), (QStringList{"L1", "L2"}));
        const InvoicePtr gone = await(provider.search(kStore, "1234")).first();
        QCOMPARE(gone->customer->name, "Gone Customer"); // its customer row is gone
        QCOMPARE(gone->customer->customerID, "C9");
        QCOMPARE(gone->products.size(), 1);
        QVERIFY(await(provider.search(kStore, "zzz")).isEmpty());
    }

    void badServiceAnswers()
    {
        m_service->on("GET", "invoice",
                      [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          return ServiceDouble::ok(QVariantMap{{"invoiceID", "x"}});
                      });
        // A success whose "data" is not a list counts as a refusal: the local rows.
        storeInvoice("L1", "C1", "Ada", "5.0", "5.0", "0.0");
        QCOMPARE(await(InvoiceModel::selectByLimit(kStore, 0)).size(), 1);
        VERIFY_THROWS(InvoiceProvider::setInvoice({{{"amount", "lots"}}}), FormatError);
        VERIFY_THROWS(InvoiceProvider::setInvoice({{{"paid", "yes"}}}), FormatError);
        const InvoicePtr plain =
            InvoiceProvider::setInvoice(
                {{{"products",
                   QVariantList{QVariantMap{{"sellingPrice", 1500}, {"costPrice", 1500.0}}}}}})
                .first();
        QCOMPARE(plain->amount, Money());
        QCOMPARE(plain->products.first().sellingPrice, "1500");
        QCOMPARE(plain->products.first().costPrice, "1500.0");
        QCOMPARE(plain->products.first().tax, "null");
    }

    // An invoice beyond what money holds (a restored 1e13) hides no other
    // one: it is read with its own text; its queued insert sends that text
    // (it never sticks in the queue), and a payment on it is refused, never
    // built on 0.
    void invoiceBeyondMoneyKeepsItsText()
    {
        storeInvoice("L1", kWalkInID, "Walking Customer", "5.0", "5.0", "0.0", {{"A", "1"}});
        storeInvoice("BIG", kWalkInID, "Walking Customer", "10000000000000", "0", "10000000000000",
                     {{"A", "1"}});
        QVERIFY(await(InvoiceModel::syncData("insert", "BIG")));
        const auto adds = sent("add");
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds.first().form.value("amount").toString(), "10000000000000.0");
        QCOMPARE(adds.first().form.value("balanceLeft").toString(), "10000000000000.0");
        QCOMPARE(adds.first().form.value("totalPaid").toString(), "0.0");
        // An offline sale at the top of the range, replayed to its last fils.
        storeInvoice("TOP", kWalkInID, "Walking Customer", "8999999999999.999", "0.998",
                     "8999999999999.001", {{"A", "1"}});
        m_service->clearLog();
        QVERIFY(await(InvoiceModel::syncData("insert", "TOP")));
        QCOMPARE(sent("add").size(), 1);
        QCOMPARE(sent("add").first().form.value("amount").toString(), "8999999999999.999");
        QCOMPARE(sent("add").first().form.value("balanceLeft").toString(), "8999999999999.001");

        const InvoicePtr big = readBack("BIG");
        QVERIFY(big && big->amount && big->balanceLeft);
        QCOMPARE(big->amount->text(), "10000000000000.0");
        QVERIFY(!big->amount->held());
        QCOMPARE(money_format::format(*big->balanceLeft, "$"), "10000000000000.0");
        InvoiceProvider provider;
        VERIFY_THROWS(await(provider.update(big, Money::fromInt(5), nullptr)), AmountError);
        QVERIFY(sent("update").isEmpty());
        QCOMPARE(rows("SELECT balanceLeft FROM invoices WHERE invoiceID = 'BIG'")
                     .first()
                     .value("balanceLeft")
                     .toString(),
                 "10000000000000");

        // A customer's invoice beyond what money holds cannot give back what
        // it added to the customer's totals: its deletion is refused before
        // the service is asked, never taken as 0.
        seedCustomer(customer("C1", "Ada", "0", "10000000000000"));
        storeInvoice("BIGC", "C1", "Ada", "10000000000000", "0", "10000000000000", {{"A", "1"}});
        ProductProvider products;
        m_service->clearLog();
        VERIFY_THROWS(await(provider.delete_(readBack("BIGC"), products)), AmountError);
        QVERIFY(sent("invoice/delete").isEmpty());
        QCOMPARE(rows("SELECT invoiceID FROM invoices WHERE invoiceID = 'BIGC'").size(), 1);

        qunsetenv("VANTRO_SERVICE_URL");
        QCOMPARE(idsOf(await(provider.fetchByLimit(kStore, 0))).size(), 4);
    }

    // A customer's stored totals beyond what money holds (a restored 1e13),
    // that a sale or payment would take beyond it, or that are no amount at
    // all, refuse the change before the service is asked, naming the total;
    // nothing is read as 0 and both totals stay as stored.
    void customerTotalsBeyondMoney_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("spent");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("refusal");
        const QString spentRefusal = "The customer's total spent would be beyond what can be kept";
        const QString debtRefusal = "The customer's debt would be beyond what can be kept";
        QTest::newRow("sale, both stored beyond") << "sale"
                                                  << "10000000000000.0"
                                                  << "10000000000000.0" << spentRefusal;
        QTest::newRow("sale, debt stored beyond") << "sale"
                                                  << "0"
                                                  << "1e13" << debtRefusal;
        QTest::newRow("sale passing the top of the total spent") << "sale"
                                                                 << "8999999999998"
                                                                 << "0" << spentRefusal;
        QTest::newRow("sale passing the top of the debt") << "sale"
                                                          << "0"
                                                          << "8999999999998" << debtRefusal;
        QTest::newRow("payment, both stored beyond") << "payment"
                                                     << "10000000000000.0"
                                                     << "10000000000000.0" << spentRefusal;
        QTest::newRow("payment, debt stored beyond") << "payment"
                                                     << "5"
                                                     << "1e13" << debtRefusal;
        QTest::newRow("payment taking the debt below the bottom")
            << "payment"
            << "5"
            << "-8999999999998" << debtRefusal;
        QTest::newRow("sale, total spent no amount")
            << "sale"
            << "1,500.00"
            << "0"
            << "The customer's total spent is not an amount";
        QTest::newRow("sale, debt no amount") << "sale"
                                              << "5"
                                              << "abc"
                                              << "The customer's debt is not an amount";
        QTest::newRow("payment, debt no amount") << "payment"
                                                 << "5"
                                                 << "$1,500"
                                                 << "The customer's debt is not an amount";
    }
    void customerTotalsBeyondMoney()
    {
        QFETCH(QString, change);
        QFETCH(QString, spent);
        QFETCH(QString, debt);
        QFETCH(QString, refusal);
        seedStock();
        seedCustomer(customer("C1", "Ada", spent, debt));
        storeInvoice("I1", "C1", "Ada", "5.0", "0.0", "5.0");
        const QStringList before = state();
        InvoiceProvider provider;
        QString message;
        try {
            if (change == "sale")
                await(provider.insert(
                    sale({line("A", "1", "5")}, 5, 0, customer("C1", "Ada", "5.0", "5.0"))));
            else
                await(provider.update(readBack("I1"), Money::fromInt(5), nullptr));
        } catch (const AmountError &e) {
            message = e.message();
        }
        QCOMPARE(message, refusal);
        QCOMPARE(state(), before);
        QCOMPARE(totals("C1"), spent + "/" + debt);
        QVERIFY(sent("add").isEmpty());
        QVERIFY(sent("update").isEmpty());
    }

    // --- payment ---

    void payment_data() { addModes(); }
    void payment()
    {
        QFETCH(QString, mode);
        seedCustomer(customer("C1", "Ada", "1500.0", "700.0"));
        storeInvoice("I1", "C1", "Ada", "1500.0", "1000.0", "500.0");
        m_service->records["invoices"].insert("I1", {{"invoiceID", "I1"}, {"storeID", kStore}});
        serviceCustomer("1500.0", "700.0");
        setMode(mode);
        InvoicePtr invoice = readBack("I1");
        invoice->totalPaid = Money(); // a stale record: the stored row decides
        auto given = std::make_shared<CustomerSchema>(customer("C1", "Ada", "1500.0", "999"));
        InvoiceProvider provider;
        QVERIFY(await(provider.update(invoice, Money::fromInt(500), given)));
        const QVariantMap row = rows("SELECT * FROM invoices").first();
        QCOMPARE(row.value("totalPaid").toString(), "1500.0");
        QCOMPARE(row.value("balanceLeft").toString(), "0.0");
        QCOMPARE(totals("C1"), "1500.0/200.0");
        QCOMPARE(invoice->totalPaid, Money::fromInt(1500));
        QCOMPARE(given->debt, "200.0");
        if (mode != "offline") {
            const QVariantMap form = sent("update").first().form;
            QCOMPARE(form.value("totalPaid").toString(), "1500.0");
            QCOMPARE(form.value("balanceLeft").toString(), "0.0");
            QCOMPARE(form.value("customerID").toString(), "C1");
        }
        // A second payment builds on the first; above the balance is accepted.
        QVERIFY(await(provider.update(invoice, Money::parse("50.25"), nullptr)));
        QCOMPARE(rows("SELECT balanceLeft FROM invoices").first().value("balanceLeft").toString(),
                 "-50.25");
        QCOMPARE(totals("C1"), "1500.0/149.75");
        QVERIFY(!rows("SELECT * FROM invoices WHERE customerID = 'C1'").isEmpty());
        QStringList expected{"customers/C1/update"};
        if (mode != "online")
            expected.prepend("invoices/I1/update");
        checkQueueAfterWrite(mode, expected, "1500.0/149.75");
    }

    void paymentCases()
    {
        // Walk-in: no customer changes.
        seedCustomer(customer(kWalkInID, "Walking Customer", "0", "0"));
        storeInvoice("W1", kWalkInID, "Walking Customer", "10", "0", "10");
        m_service->setMode(ServiceDouble::Mode::Refuse);
        InvoiceProvider provider;
        QVERIFY(await(provider.update(readBack("W1"), Money::fromInt(4), nullptr)));
        QCOMPARE(totals(kWalkInID), "0/0");
        QCOMPARE(syncQueue(), QStringList{"invoices/W1/update"});
        // Held by neither side: false, nothing queued, nothing stored.
        m_service->resetMode();
        const QStringList before = state();
        auto foreign = std::make_shared<InvoiceSchema>();
        foreign->invoiceID = "NOPE";
        foreign->storeID = kStore;
        foreign->totalPaid = Money::fromInt(1);
        foreign->balanceLeft = Money::fromInt(1);
        QVERIFY(!await(provider.update(foreign, Money::fromInt(1), nullptr)));
        QCOMPARE(state(), before);
    }

    // A payment on an invoice only the service holds (listed from it) is
    // kept with its entry and the customer's change before it goes, and
    // stays until the service takes it: whatever the answer, both sides end
    // with the payment once a pass has run, except when the service holds no
    // such invoice (deleted on another device), which undoes it.
    void paymentOfAServiceInvoice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("taken") << "taken";
        QTest::newRow("taken, answer lost") << "lost";
        QTest::newRow("busy") << "busy";
        QTest::newRow("refused") << "refused";
        QTest::newRow("offline") << "offline";
        QTest::newRow("deleted on the service") << "gone";
    }
    void paymentOfAServiceInvoice()
    {
        QFETCH(QString, answer);
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        serviceCustomer("100.0", "40.0");
        if (answer != "gone")
            listOnService("S1", "60.0", "40.0");
        const auto faultOf = [answer](const ServiceDouble::Request &r) {
            if (r.path != "update")
                return Fault::None;
            if (answer == "taken")
                return Fault::TakenAnswerHeld;
            if (answer == "lost")
                return Fault::TakenUnanswered;
            return answer == "busy" ? Fault::Busy503 : Fault::None;
        };
        m_service->faultFor = faultOf;
        if (answer == "refused")
            m_service->setMode(ServiceDouble::Mode::Refuse, "update");
        if (answer == "offline")
            qunsetenv("VANTRO_SERVICE_URL");
        InvoicePtr invoice = listed("S1", "60.0", "40.0");
        auto paying = InvoiceModel::update(invoice, Money::fromInt(15), nullptr);
        if (answer == "taken") {
            // Stored, with its entry, before the service has answered: a kill
            // now leaves the payment to the next pass.
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
            QCOMPARE(totals("C1"), "100.0/25.0");
            QCOMPARE(kept("S1"), "75.0/25.0 taken 60.0");
            QVERIFY(syncQueue().contains("listed_payments/S1/update"));
            QVERIFY(syncQueue().contains("customers/C1/update"));
            m_service->releaseHeld();
        }
        const QVariantMap result = await(std::move(paying));
        const bool gone = answer == "gone";
        QCOMPARE(result.value("status").toBool(), !gone);
        QCOMPARE(totals("C1"), gone ? "100.0/40.0" : "100.0/25.0");
        if (gone) {
            QCOMPARE(result.value("response").toString(),
                     "An error occured while updating invoice");
            QCOMPARE(kept("S1"), QString());
            QVERIFY(!syncQueue().contains("listed_payments/S1/update"));
        } else {
            QCOMPARE(invoice->totalPaid, Money::fromInt(75));
            // Taken and answered: nothing is kept; otherwise it waits.
            QCOMPARE(kept("S1"), answer == "taken" ? QString() : "75.0/25.0 taken 60.0");
        }

        // A healthy pass brings both sides together.
        m_service->faultFor = nullptr;
        m_service->resetMode();
        m_service->install();
        heal();
        QCOMPARE(kept("S1"), QString());
        if (!gone)
            QCOMPARE(onService("S1"), "75.0/25.0");
        QCOMPARE(m_service->records["customers"].value("C1").value("debt").toString(),
                 storedCustomer("C1").value("debt").toString());
    }

    // Later payments build on the one kept; the service's word that it holds
    // no such invoice undoes only what it was not seen to take.
    void keptPaymentsBuildOnEachOther()
    {
        seedListedInvoice();
        InvoiceProvider provider;
        // Taken, its answer lost: kept.
        m_service->faultFor = [](const ServiceDouble::Request &r) {
            return r.path == "update" ? Fault::TakenUnanswered : Fault::None;
        };
        QVERIFY(await(provider.update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr)));
        QCOMPARE(onService("S1"), "75.0/25.0");
        // Busy, on the record as listed again: both kept, not yet seen taken.
        m_service->faultFor = [](const ServiceDouble::Request &r) {
            return r.path == "update" ? Fault::Busy503 : Fault::None;
        };
        QVERIFY(await(provider.update(listed("S1", "75.0", "25.0"), Money::fromInt(5), nullptr)));
        QCOMPARE(kept("S1"), "80.0/20.0 taken 60.0");
        // Taken, on a record listed before any of them: it builds on them.
        m_service->faultFor = nullptr;
        QVERIFY(await(provider.update(listed("S1", "60.0", "40.0"), Money::fromInt(10), nullptr)));
        QCOMPARE(onService("S1"), "90.0/10.0");
        QCOMPARE(kept("S1"), QString());
        QCOMPARE(totals("C1"), "100.0/10.0");
        // Deleted on another device, then paid here: refused, and only this
        // payment is given back.
        m_service->records["invoices"].remove("S1");
        const QVariantMap refused =
            await(InvoiceModel::update(listed("S1", "90.0", "10.0"), Money::fromInt(4), nullptr));
        QVERIFY(!refused.value("status").toBool());
        QCOMPARE(totals("C1"), "100.0/10.0");
        QCOMPARE(kept("S1"), QString());
        heal();
        QCOMPARE(m_service->records["customers"].value("C1").value("debt").toString(), "10.0");
        QVERIFY(!m_service->records["invoices"].contains("S1")); // never added back
    }

    // A payment made while the pass sends the one kept before: whichever
    // totals the service takes last, it ends with the newest.
    void aPaymentOverlappingItsReplayEndsWithTheNewest()
    {
        seedListedInvoice();
        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        auto first =
            InvoiceModel::update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        QCOMPARE(m_service->failHeld(ServiceDouble::Mode::Busy503), 1);
        QVERIFY(await(std::move(first)).value("status").toBool());
        // The pass's replay of it is held before the service takes it.
        fireAndForget(func_helper::syncData(kStore), "test pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        QVERIFY(
            await(InvoiceModel::update(listed("S1", "60.0", "40.0"), Money::fromInt(5), nullptr))
                .value("status")
                .toBool());
        QCOMPARE(onService("S1"), "80.0/20.0");
        m_service->releaseHeld(); // the older totals land after the newer
        QCOMPARE(onService("S1"), "75.0/25.0");
        heal();
        QCOMPARE(onService("S1"), "80.0/20.0");
        QCOMPARE(kept("S1"), QString());
        QCOMPARE(totals("C1"), "100.0/20.0");
    }

    // Deleting an invoice only the service holds gives its customer back
    // what is left to pay of it after the payments kept here, whatever the
    // record it was listed with says.
    void deletingAListedInvoiceGivesBackWhatIsLeft()
    {
        seedListedInvoice();
        qunsetenv("VANTRO_SERVICE_URL");
        QVERIFY(
            await(InvoiceModel::update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr))
                .value("status")
                .toBool());
        QCOMPARE(totals("C1"), "100.0/25.0");
        m_service->install();
        InvoiceSchema stale = *listed("S1", "60.0", "40.0");
        stale.amount = Money::fromInt(100);
        await(InvoiceModel::deleteDB(kStore, stale));
        QCOMPARE(totals("C1"), "0.0/0.0");
        QCOMPARE(kept("S1"), QString());
        heal();
        QVERIFY(!m_service->records["invoices"].contains("S1"));
        QCOMPARE(m_service->records["customers"].value("C1").value("debt").toString(), "0.0");
    }

    // A kept payment whose invoice's row the device holds by now (a restore
    // brought it) goes on that row once, and the row's update goes instead:
    // with the next pass, the next payment, or before the row's deletion
    // counts its balance. A row from before the payment lacks it; one
    // exported from the service once it took the payment (its answer lost)
    // holds it already.
    void aKeptPaymentGoesOnceOnARowThatArrives_data()
    {
        QTest::addColumn<bool>("rowHoldsIt");
        QTest::addColumn<QString>("then");
        for (const bool holds : {false, true}) {
            for (const QString then : {"pass", "payment", "deletion"}) {
                const QString row = holds ? "row holds it, " : "row from before, ";
                QTest::newRow(qPrintable(row + then)) << holds << then;
            }
        }
    }
    void aKeptPaymentGoesOnceOnARowThatArrives()
    {
        QFETCH(bool, rowHoldsIt);
        QFETCH(QString, then);
        seedListedInvoice();
        if (rowHoldsIt) {
            m_service->faultFor = [](const ServiceDouble::Request &r) {
                return r.path == "update" ? Fault::TakenUnanswered : Fault::None;
            };
        } else {
            qunsetenv("VANTRO_SERVICE_URL");
        }
        InvoiceProvider provider;
        QVERIFY(await(provider.update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr)));
        QCOMPARE(kept("S1"), "75.0/25.0 taken 60.0");
        QCOMPARE(onService("S1"), rowHoldsIt ? "75.0/25.0" : "60.0/40.0");
        m_service->faultFor = nullptr;
        if (rowHoldsIt)
            storeInvoice("S1", "C1", "Ada", "100.0", "75.0", "25.0");
        else
            storeInvoice("S1", "C1", "Ada", "100.0", "60.0", "40.0");
        m_service->install();
        if (then == "payment")
            QVERIFY(await(provider.update(readBack("S1"), Money::fromInt(5), nullptr)));
        if (then == "deletion") {
            await(InvoiceModel::deleteDB(kStore, *readBack("S1")));
            QCOMPARE(totals("C1"), "0.0/0.0");
        }
        heal();
        QCOMPARE(kept("S1"), QString());
        QCOMPARE(m_service->records["customers"].value("C1").value("debt").toString(),
                 storedCustomer("C1").value("debt").toString());
        if (then == "deletion") {
            QVERIFY(!m_service->records["invoices"].contains("S1"));
            return;
        }
        const int paid = then == "payment" ? 80 : 75;
        const QString expected =
            Money::fromInt(paid).text() + "/" + Money::fromInt(100 - paid).text();
        const QVariantMap row = rows("SELECT * FROM invoices WHERE invoiceID = 'S1'").first();
        QCOMPARE(row.value("totalPaid").toString() + "/" + row.value("balanceLeft").toString(),
                 expected);
        QCOMPARE(onService("S1"), expected);
        QCOMPARE(totals("C1"), "100.0/" + Money::fromInt(100 - paid).text());
    }

    // Two payments on one listed invoice whose requests overlap, the earlier
    // landing last: the service ends with the later totals (the entry stays
    // for the pass, as a held invoice's does).
    void overlappingKeptPaymentsEndWithTheLatest()
    {
        seedListedInvoice();
        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        auto first =
            InvoiceModel::update(listed("S1", "60.0", "40.0"), Money::fromInt(15), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        QVERIFY(
            await(InvoiceModel::update(listed("S1", "75.0", "25.0"), Money::fromInt(5), nullptr))
                .value("status")
                .toBool());
        QCOMPARE(onService("S1"), "80.0/20.0");
        QCOMPARE(m_service->releaseHeld(), 1); // the earlier one lands last
        QVERIFY(await(std::move(first)).value("status").toBool());
        heal();
        QCOMPARE(totals("C1"), "100.0/20.0");
        QCOMPARE(onService("S1"), "80.0/20.0");
    }

    // A pass replaying a kept payment whose session ends (another store
    // signs in) while the request is out: the service's "not found" starts
    // no pass of the old store in the new session.
    void anUndoAfterTheSessionMovedOnStartsNoPassOfTheOldStore()
    {
        keepABusyPayment();
        // The customer's change goes with the write's pass; the payment stays.
        QTRY_COMPARE_WITH_TIMEOUT(syncQueue(), QStringList{"listed_payments/S1/update"}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        m_service->faultFor = nullptr;
        m_service->records["invoices"].remove("S1"); // deleted on another device
        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        fireAndForget(func_helper::syncData(kStore), "test pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        // Another store signs in while the replay's request is out.
        func_helper::syncSessionEnded();
        func_helper::syncSessionStarted();
        fireAndForget(func_helper::syncData("store-B"), "B's pass");
        m_service->clearLog();
        m_service->resetMode();
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        // What the old store has queued waits for its own session.
        QVERIFY(m_service->requestsTo("update_customer").isEmpty());
    }

    // --- deletion ---

    void deletion_data() { addModes(); }
    void deletion()
    {
        QFETCH(QString, mode);
        vantro_test::seedProduct(nullptr, productRow("A", "c1", "Apples", 10, "2.5"));
        vantro_test::seedProduct(nullptr, productRow("B", "c1", "Bread", 0, "3"));
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        storeInvoice("I1", "C1", "Ada", "30.0", "10.0", "20.0",
                     {{"A", "2"}, {"B", "1"}, {"A", "3"}, {"Z", "4"}});
        storeInvoice("I2", "C1", "Ada", "1", "1", "0", {{"A", "1"}});
        m_service->records["invoices"].insert("I1", {{"invoiceID", "I1"}, {"storeID", kStore}});
        serviceCustomer("100.0", "40.0");
        setMode(mode);
        ProductProvider products;
        await(products.fetchProductsByCategory(kStore, "c1"));
        QVERIFY(!products.productsByCategory().isEmpty());
        InvoiceProvider provider;
        QSignalSpy changed(&provider, &ChangeNotifier::changed);
        QVERIFY(await(provider.delete_(readBack("I1"), products)));

        QCOMPARE(stock("A"), "15/15");
        QCOMPARE(stock("B"), "1/1");
        QVERIFY(localProduct("Z").isEmpty());
        QCOMPARE(rows("SELECT invoiceID FROM invoices").size(), 1);
        QCOMPARE(rows("SELECT * FROM invoice_products WHERE invoiceID = 'I1'").size(), 0);
        QCOMPARE(totals("C1"), "70.0/20.0");
        QVERIFY(products.productsByCategory().isEmpty());
        QCOMPARE(changed.count(), 1);
        QStringList expected{"customers/C1/update"};
        // A delete that waits is followed by the restocked products' counts,
        // sent once the service has put the stock back itself.
        if (mode != "online")
            expected = QStringList{"invoices/I1/delete", "products/A/update", "products/B/update",
                                   "products/Z/update"} +
                       expected;
        checkQueueAfterWrite(mode, expected, "70.0/20.0");
        if (QTest::currentTestFailed())
            return;
        if (mode != "offline")
            QCOMPARE(sent("invoice/delete").first().form.value("storeID").toString(), kStore);

        // Offline, then replayed: the delete goes out without local rows.
        if (mode == "offline") {
            m_service->install();
            m_service->records["invoices"].insert("I1", {{"invoiceID", "I1"}, {"storeID", kStore}});
            await(func_helper::syncData(kStore));
            QCOMPARE(sent("invoice/delete").first().form.value("storeID").toString(), kStore);
            QVERIFY(!m_service->records["invoices"].contains("I1"));
            QVERIFY(!syncQueue().contains("invoices/I1/delete"));
        }
    }

    void deletionFailures()
    {
        vantro_test::seedProduct(nullptr, productRow("A", "c1", "Apples", 10, "2.5"));
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        storeInvoice("I1", "C1", "Ada", "30.0", "10.0", "20.0", {{"A", "2"}});
        m_service->setMode(ServiceDouble::Mode::Refuse);
        const QStringList before = state();
        ProductProvider products;
        InvoiceProvider provider;
        // A failure inside the transaction: false, all as before.
        await(DBHelper::rawQuery("CREATE TRIGGER fail_delete BEFORE DELETE ON invoice_products "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        QVERIFY(!await(provider.delete_(readBack("I1"), products)));
        QCOMPARE(state(), before);
        // A quantity that does not parse: nothing asked of the service.
        await(DBHelper::rawQuery("DROP TRIGGER fail_delete"));
        InvoicePtr bad = readBack("I1");
        bad->products.first().itemsSelected = "two";
        m_service->clearLog();
        VERIFY_THROWS(await(provider.delete_(bad, products)), FormatError);
        QVERIFY(sent("invoice/delete").isEmpty());
        QCOMPARE(state(), before);
    }

    // A customer deleted on this device, its delete still queued (the
    // service busy for it) or taken, stays deleted on both sides whatever is
    // done after: a payment on one of its invoices and the deletion of one go
    // on without it, a sale from a cart filled before the delete is refused.
    void aCustomerDeletedHereStaysDeleted_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("taken");
        for (const char *write : {"payment", "sale", "deletion"}) {
            QTest::addRow("%s, delete queued", write) << QString(write) << false;
            QTest::addRow("%s, delete taken", write) << QString(write) << true;
        }
    }
    void aCustomerDeletedHereStaysDeleted()
    {
        QFETCH(QString, write);
        QFETCH(bool, taken);
        seedStock();
        // Ada owes 40, all of it on I1, on both sides.
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        serviceCustomer("100.0", "40.0");
        storeInvoice("I1", "C1", "Ada", "100.0", "60.0", "40.0", {{"A", "1"}});
        listOnService("I1", "60.0", "40.0");
        // What the till read before the delete.
        const InvoicePtr invoice = readBack("I1");
        const auto cached =
            std::make_shared<CustomerSchema>(customer("C1", "Ada", "100.0", "40.0"));
        if (!taken) {
            m_service->faultFor = [](const ServiceDouble::Request &r) {
                return r.path == "delete_customer" ? Fault::Busy503 : Fault::None;
            };
        }
        await(CustomerModel::deleteDB(kStore, "C1"));
        const QStringList deleteQueued = taken ? QStringList() : QStringList{"customers/C1/delete"};
        QCOMPARE(syncQueue().filter("customers/"), deleteQueued);

        if (write == "payment") {
            const QVariantMap paid =
                await(InvoiceModel::update(invoice, Money::fromInt(5), cached));
            QVERIFY(paid.value("status").toBool());
            QCOMPARE(rows("SELECT totalPaid FROM invoices").first().value("totalPaid").toString(),
                     "65.0");
            QCOMPARE(cached->debt, "40.0");
        } else if (write == "sale") {
            const QStringList before = state();
            InvoiceProvider provider;
            QString refusal;
            try {
                await(provider.insert(
                    sale({line("A", "1", "30")}, 30, 30, customer("C1", "Ada", "130.0", "40.0"))));
            } catch (const DeletedHereError &e) {
                refusal = e.message();
            }
            QCOMPARE(refusal, "This customer was deleted on this device");
            QCOMPARE(state(), before);
            QVERIFY(provider.newInvoices().isEmpty());
            QVERIFY(sent("add").isEmpty());
        } else {
            await(InvoiceModel::deleteDB(kStore, *invoice));
            QVERIFY(rows("SELECT * FROM invoices").isEmpty());
        }
        QVERIFY(storedCustomer("C1").isEmpty());
        QCOMPARE(syncQueue().filter("customers/"), deleteQueued);

        m_service->faultFor = nullptr;
        heal();
        QVERIFY(storedCustomer("C1").isEmpty());
        QVERIFY(!m_service->records["customers"].contains("C1"));
        QVERIFY(sent("update_customer").isEmpty());
        QVERIFY(sent("add_customer").isEmpty());
    }

    // --- replay ---

    void replays()
    {
        seedCustomer(customer("C1", "Ada", "100.0", "40.0"));
        storeInvoice("I1", "C1", "Ada", "30.0", "10.0", "20.0", {{"A", "2"}, {"B", "1"}});
        // insert: the stored header and lines, the customer from its stored row.
        QVERIFY(await(InvoiceModel::syncData("insert", "I1")));
        const QVariantMap add = sent("add").first().form;
        QCOMPARE(add.value("amount").toString(), "30.0");
        QCOMPARE(add.value("dateRecord").toString(), "2024-01-02");
        QCOMPARE(add.value("customerID").toString(), "C1");
        const QJsonArray lines = jsonArray(add.value("products"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).toObject().value("costPrice").toDouble(), 1.25);
        QCOMPARE(lines.at(0).toObject().value("createdAt").toString(), "January 2, 2024 9:00 AM");
        QCOMPARE(lines.at(0).toObject().value("itemsSelected").toInt(), 2);
        const QJsonObject buyer =
            QJsonDocument::fromJson(add.value("customer").toString().toUtf8()).object();
        QCOMPARE(buyer.value("customerName").toString(), "Ada");
        QCOMPARE(buyer.value("mobile").toString(), "555-0100");
        QCOMPARE(buyer.value("debt").toString(), "40.0");
        QCOMPARE(m_service->records["invoice_products"].size(), 2);

        // update, with the customer's identifier.
        QVERIFY(await(InvoiceModel::syncData("update", "I1")));
        const QVariantMap update = sent("update").first().form;
        QCOMPARE(update.value("customerID").toString(), "C1");
        QCOMPARE(update.value("storeID").toString(), kStore);
        QCOMPARE(update.value("balanceLeft").toString(), "20.0");

        // An unknown action, and a refused write: false; a gone invoice: true.
        QVERIFY(!await(InvoiceModel::syncData("archive", "I1")));
        m_service->setMode(ServiceDouble::Mode::Refuse);
        QVERIFY(!await(InvoiceModel::syncData("insert", "I1")));
        QVERIFY(await(InvoiceModel::syncData("update", "GONE")));

        // A walk-in sale without a name sends "Walking Customer" and an empty buyer only without
        // one.
        m_service->resetMode();
        storeInvoice("W1", "", "", "5", "5", "0");
        await(DBHelper::rawQuery(
            "UPDATE invoices SET customerID = NULL, customerName = NULL WHERE invoiceID = 'W1'"));
        QVERIFY(await(InvoiceModel::syncData("insert", "W1")));
        const QVariantMap walkIn = sent("add").last().form;
        QCOMPARE(walkIn.value("customerName").toString(), "Walking Customer");
        QCOMPARE(walkIn.value("customerID").toString(), "0");
        QCOMPARE(walkIn.value("customer").toString(), "{}");
        QCOMPARE(walkIn.value("products").toString(), "[]");
    }

    void offlineSaleThenPayment()
    {
        seedStock();
        qunsetenv("VANTRO_SERVICE_URL");
        InvoiceProvider provider;
        await(provider.insert(sale({line("A", "2", "15")}, 30, 10)));
        const InvoicePtr invoice = provider.newInvoices().first();
        QVERIFY(await(provider.update(invoice, Money::fromInt(5), nullptr)));
        const QString id = *invoice->invoiceID;
        QCOMPARE(syncQueue(), (QStringList{"products/A/update", "invoices/" + id + "/update"}));

        // The service refuses the payment of a sale it never had: the sale
        // goes whole, then its totals once more.
        m_service->install();
        await(func_helper::syncData(kStore));
        QCOMPARE(sent("add").size(), 1);
        QCOMPARE(sent("update").size(), 2);
        QCOMPARE(sent("add").first().form.value("totalPaid").toString(), "15.0");
        QCOMPARE(sent("add").first().form.value("balanceLeft").toString(), "15.0");
        QVERIFY(syncQueue().isEmpty());
    }

    // --- backup ---

    void backupReadsTheStoresRows()
    {
        storeInvoice("OLD", "C1", "Ada", "1", "1", "0", {{"A", "1"}});
        await(DBHelper::rawQuery("UPDATE invoices SET storeID = 'other'"));
        await(DBHelper::rawQuery("UPDATE invoice_products SET storeID = 'other'"));
        storeInvoice("MINE", "C1", "Ada", "1", "1", "0", {{"A", "1"}});
        qunsetenv("VANTRO_SERVICE_URL");
        InvoiceProvider provider;
        QCOMPARE(await(provider.selectAllForBackup(kStore)).size(), 1);
        QCOMPARE(await(provider.selectAllProductForBackup(kStore)).size(), 1);
    }

    // --- the sale completion's stock write-back ---

    void resetShowsStoredStock()
    {
        qunsetenv("VANTRO_SERVICE_URL");
        vantro_test::seedCategory(nullptr, "c1", "Fruit");
        vantro_test::seedProduct(nullptr, productRow("A", "c1", "Apples", 10, "2.5"));
        ProductProvider products;
        const ProductList page = await(products.fetchProductsByCategory(kStore, "c1"));
        // Another write lowered the stored stock after the page was read.
        await(DBHelper::rawQuery("UPDATE products SET itemsLeft = 8, oldItemsLeft = 8"));
        products.addToCart(3, page.first());
        const ProductPtr sold = products.cart().first();
        ProductSchema soldLine = *sold;
        InvoiceProvider provider;
        await(provider.insert(sale({soldLine}, 7.5, 7.5)));
        QCOMPARE(stock("A"), "5/5");
        await(products.resetProducts(products));
        QCOMPARE(stock("A"), "5/5");
        QCOMPARE(page.first()->itemsLeft, "5");
        QVERIFY(products.cart().isEmpty());
    }
};

namespace {
// The child of killedSales: sells one walk-in and one customer sale after another.
int runChildSales()
{
    qunsetenv("VANTRO_SERVICE_URL");
    if (DBHelper::databasePath() != qEnvironmentVariable("VANTRO_CHILD_DB"))
        return 2;
    InvoiceProvider provider;
    QTextStream out(stdout);
    for (int i = 0;; ++i) {
        QList<ProductSchema> lines;
        for (const QString id : {"A", "B", "C", "D"})
            lines << line(id, "1", "1");
        const InvoicePtr invoice = sale(lines, 1, 0, customer("C1", "Ada", "", ""));
        await(provider.insert(invoice));
        out << "sold " << i << Qt::endl;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    const bool child = qEnvironmentVariableIsSet("VANTRO_CHILD_DB");
    if (!child)
        vantro_test::prepareEnvironment("TestInvoiceModel");
    QApplication app(argc, argv);
    if (child) {
        // The parent's data folder: the child opens the same file.
        QCoreApplication::setOrganizationName(QStringLiteral("VantroTest"));
        QCoreApplication::setApplicationName(qEnvironmentVariable("VANTRO_CHILD_APP"));
        QStandardPaths::setTestModeEnabled(true);
        return runChildSales();
    }
    vantro_test::prepareApplication("TestInvoiceModel");
    TestInvoiceModel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_invoice_model.moc"
