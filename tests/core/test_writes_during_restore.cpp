#include "await.h"
#include "customer_fixture.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "app/session_actions.h"
#include "controllers/backup_sets.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/store_provider.h"
#include "helper/backup_file.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/restore_marks.h"
#include "helper/settings.h"
#include "helper/text_forms.h"
#include "models/customer_model.h"
#include "models/product_model.h"
#include "models/purchase_model.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

using vantro_test::await;

namespace {

const QString kStore = QStringLiteral("store-1"); // the product fixture's store
constexpr int kFileProducts = 3000;

// A task started and left to run; `done` once it has ended either way.
struct Started
{
    bool done = false;
    std::exception_ptr error;
};

using StartedPtr = std::shared_ptr<Started>;

template<typename T>
QCoro::Task<> watch(QCoro::Task<T> task, StartedPtr state)
{
    try {
        co_await task;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

// The longest the event loop went without running a 5 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { sample(); });
        m_clock.start();
        m_tick.start(5);
    }
    qint64 longestMs()
    {
        sample();
        return m_longest;
    }

private:
    void sample()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A products file of the store: "A" (Apples, 20 in stock) and many others.
QString writeProductsFile()
{
    const QStringList keys = backup::keysOf(backup::DataSet::Products).first();
    backup_file::Writer writer(false);
    QList<QByteArray> values(keys.size());
    for (int n = 0; n < kFileProducts; ++n) {
        const QByteArray id = n == 0 ? QByteArray("A") : "P" + QByteArray::number(n);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QString &key = keys.at(k);
            if (key == QLatin1String("productID"))
                values[k] = id;
            else if (key == QLatin1String("storeID"))
                values[k] = kStore.toUtf8();
            else if (key == QLatin1String("productName"))
                values[k] = n == 0 ? QByteArray("Apples") : "Product " + QByteArray::number(n);
            else if (key == QLatin1String("categoryID"))
                values[k] = "c1";
            else if (key == QLatin1String("itemsLeft"))
                values[k] = "20";
            else if (key == QLatin1String("sellingPrice"))
                values[k] = "2.5";
            else if (key == QLatin1String("costPrice") || key == QLatin1String("alertQuantity"))
                values[k] = "1";
            else if (key == QLatin1String("tax") || key == QLatin1String("itemsSelected") ||
                     key == QLatin1String("views"))
                values[k] = "0";
            else
                values[k] = "null";
        }
        writer.add(keys, values);
    }
    writer.finish();
    const QString path = vantro_test::homePath() + QStringLiteral("/products.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(writer.take());
    return path;
}

QList<QVariantMap> rowsOf(const QString &sql, const QVariantList &args = {})
{
    return await(DBHelper::rawQuery(sql, args));
}

// Asks for a pass; true once nothing is queued and no pass runs.
bool drained()
{
    fireAndForget(func_helper::syncData(kStore), "test pass");
    return vantro_test::syncQueue().isEmpty() && !func_helper::syncPassRunning();
}

} // namespace

class TestWritesDuringRestore : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    Providers *m_providers = nullptr;
    QString m_file;
    // The restore's thread waits here after its first row until the test lets it go on.
    std::atomic<bool> m_reached{false};
    QSemaphore m_goOn;

    // Starts a restore (of the products file unless told) and returns once it
    // holds the database, mid-way.
    void startHeldRestore(const StartedPtr &restore,
                          backup::DataSet set = backup::DataSet::Products, QString file = {})
    {
        m_reached = false;
        DBHelper::setRestoreMidwayForTesting([this] {
            m_reached = true;
            m_goOn.acquire();
        });
        watch(backup::restoreSet(*m_providers, set, kStore, file.isEmpty() ? m_file : file),
              restore);
        QTRY_VERIFY_WITH_TIMEOUT(restore->done || m_reached, 20000);
        if (restore->done) {
            try {
                std::rethrow_exception(restore->error);
            } catch (const std::exception &e) {
                QFAIL(e.what());
            }
        }
        QVERIFY(DBHelper::restoreRunning());
    }

    static QCoro::Task<> firstThenThird()
    {
        const QString table = QStringLiteral("products");
        const QString where = QStringLiteral("productID = ?");
        const QVariantList id{QStringLiteral("A")};
        const QVariantMap one{{QStringLiteral("productName"), QStringLiteral("First")}};
        co_await DBHelper::update(table, one, where, id);
        const QVariantMap three{{QStringLiteral("productName"), QStringLiteral("Third")}};
        co_await DBHelper::update(table, three, where, id);
    }

    // Invoice I1 of 5.0: 1.0 paid, 4.0 due.
    static void storePartPaidInvoice(const QString &customerID = InvoiceModel::kWalkInID,
                                     const QString &customerName = InvoiceModel::kWalkInName)
    {
        DbBatch batch;
        batch.insert("invoices", {{"invoiceID", "I1"},
                                  {"storeID", kStore},
                                  {"customerID", customerID},
                                  {"customerName", customerName},
                                  {"amount", "5.0"},
                                  {"totalPaid", "1.0"},
                                  {"balanceLeft", "4.0"},
                                  {"genInvoiceID", "G-1"},
                                  {"dateRecord", "2024-03-01"},
                                  {"seen", 0},
                                  {"paid", 0},
                                  {"delivered", 0},
                                  {"dispatched", 0}});
        batch.insert("invoice_products", {{"invoiceProductID", "I1-0"},
                                          {"invoiceID", "I1"},
                                          {"storeID", kStore},
                                          {"productID", "A"},
                                          {"productName", "Apples"},
                                          {"sellingPrice", "2.5"},
                                          {"itemsSelected", "2"},
                                          {"genInvoiceID", "G-1"},
                                          {"dateRecord", "2024-03-01"}});
        await(DBHelper::transaction(batch));
    }

    // I1 (1.0 paid, 4.0 left) in an invoices file made of the local rows;
    // then only the service holds it, and `shown` is it as listed from it.
    // The file.
    std::optional<QString> keepOnTheServiceOnly(InvoicePtr *shown, const QString &customerID = {},
                                                const QString &customerName = {})
    {
        if (customerID.isEmpty())
            storePartPaidInvoice();
        else
            storePartPaidInvoice(customerID, customerName);
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const std::optional<QString> file = await(backup::exportSet(
            *m_providers, backup::DataSet::Invoices, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        DbBatch gone;
        gone.delete_("invoices", "invoiceID = ?", {"I1"});
        gone.delete_("invoice_products", "invoiceID = ?", {"I1"});
        await(DBHelper::transaction(gone));
        QVariantMap served{
            {"invoiceID", "I1"}, {"storeID", kStore}, {"totalPaid", "1.0"}, {"balanceLeft", "4.0"}};
        *shown = std::make_shared<InvoiceSchema>();
        (*shown)->invoiceID = "I1";
        (*shown)->storeID = kStore;
        (*shown)->amount = Money::fromInt(5);
        (*shown)->totalPaid = Money::fromInt(1);
        (*shown)->balanceLeft = Money::fromInt(4);
        if (!customerID.isEmpty()) {
            served.insert("customerID", customerID);
            CustomerSchema customer;
            customer.customerID = customerID;
            customer.name = customerName;
            (*shown)->customer = customer;
        }
        m_service->records["invoices"].insert("I1", served);
        return file;
    }

    // Product A under another name and price, on the device and the service,
    // before the restore puts back the file's; the service's record.
    QVariantMap &renameApples()
    {
        await(DBHelper::update("products", {{"productName", "Old apples"}, {"sellingPrice", "4.0"}},
                               "productID = ?", {"A"}));
        QVariantMap &served = m_service->records["products"]["A"];
        served.insert("productName", "Old apples");
        served.insert("sellingPrice", "4.0");
        return served;
    }

    // Two of product A, as the catalogue shows it now, in the cart.
    static void putTwoApplesIn(ProductProvider &cart)
    {
        const ProductList shown = await(cart.fetchProductsByCategory(kStore, "c1"));
        QCOMPARE(shown.size(), 1);
        cart.addToCart(2, shown.first());
        QCOMPARE(cart.cart().size(), 1);
    }

    static InvoicePtr storedInvoice()
    {
        return InvoiceProvider::setInvoice({*await(InvoiceModel::selectLocal("I1"))}).first();
    }

    static InvoicePtr partPaidSale()
    {
        InvoicePtr sale =
            vantro_test::oneLineSale(kStore, "employee-7", "A", "Apples", "2.5", "1", "2");
        sale->totalPaid = Money::fromInt(1);
        sale->balanceLeft = Money::fromInt(4);
        return sale;
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        settings::setValue(settings::kId, QStringLiteral("employee-7"));
        vantro_test::seedProduct(m_service,
                                 vantro_test::productRow("A", "c1", "Apples", 10, "2.5"));
        m_providers = new Providers;
        m_file = writeProductsFile();
    }
    void cleanup()
    {
        DBHelper::setRestoreMidwayForTesting({});
        if (DBHelper::restoreRunning())
            m_goOn.release(); // a failed test never leaves a restore held
        QTRY_VERIFY_WITH_TIMEOUT(!DBHelper::restoreRunning(), 20000);
        m_goOn.tryAcquire(m_goOn.available());
        delete m_providers;
        m_providers = nullptr;
        delete m_service;
        m_service = nullptr;
    }

    // Each write started while the restore holds the database waits for its
    // end without holding up the interface, then runs once, on the restored
    // rows. Reads go on meanwhile.
    void writesWaitForTheRestore_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("sale") << "sale";
        QTest::newRow("later payment") << "later payment";
        QTest::newRow("product save") << "product save";
        QTest::newRow("replay pass") << "replay pass";
    }
    void writesWaitForTheRestore()
    {
        QFETCH(QString, write);
        InvoiceProvider invoices;
        InvoicePtr paid;
        if (write == "later payment") {
            storePartPaidInvoice();
            paid = storedInvoice();
        } else if (write == "replay pass") {
            QVERIFY(await(func_helper::setSync("products", "A", "update")));
        }
        m_service->clearLog();

        const auto restore = std::make_shared<Started>();
        startHeldRestore(restore);
        if (QTest::currentTestFailed())
            return;
        StallMeter stall;
        const auto started = std::make_shared<Started>();
        if (write == "sale") {
            watch(invoices.insert(partPaidSale()), started);
        } else if (write == "later payment") {
            watch(invoices.update(paid, Money::fromInt(4), nullptr), started);
        } else if (write == "product save") {
            ProductSchema product = ProductSchema::fromMap(vantro_test::localProduct("A"));
            product.productName = QStringLiteral("Green apples");
            product.itemsLeft = QStringLiteral("7");
            watch(ProductModel::updateDB(product, QString()), started);
        } else {
            watch(func_helper::syncData(kStore), started);
        }
        // The write reaches the database while the restore still holds it:
        // it waits; a pass has not even asked the service.
        QTRY_VERIFY_WITH_TIMEOUT(DBHelper::waitingForRestore() == 1, 20000);
        QVERIFY(!started->done);
        QVERIFY(!restore->done);
        if (write == "replay pass")
            QVERIFY(m_service->requests.isEmpty());
        QCOMPARE(rowsOf("SELECT productName FROM products WHERE productID = 'A'")
                     .first()
                     .value("productName")
                     .toString(),
                 "Apples");
        // What held the interface up meanwhile; the write's own commit, once
        // the restore has ended, is an ordinary write's.
        const qint64 longestStall = stall.longestMs();
        QVERIFY2(longestStall < 100, qPrintable(QString::number(longestStall)));

        m_goOn.release();
        vantro_test::detail::spinUntil(restore->done, 20000);
        vantro_test::detail::spinUntil(started->done, 20000);
        QVERIFY(!restore->error);
        QVERIFY(!started->error);

        QCOMPARE(rowsOf("SELECT * FROM products WHERE storeID = ?", {kStore}).size(),
                 kFileProducts);
        const QVariantMap apples = vantro_test::localProduct("A");
        const QList<QVariantMap> sales = rowsOf("SELECT * FROM invoices");
        QStringList queued;
        if (write == "sale") {
            QCOMPARE(sales.size(), 1);
            QCOMPARE(rowsOf("SELECT * FROM invoice_products").size(), 1);
            QCOMPARE(m_service->requestsTo("add").size(), 1);
            QCOMPARE(apples.value("itemsLeft").toString(), "18"); // the restored 20, less 2
            // The stock it moved, queued with it for the till's write-back.
            queued = QStringList{"products/A/update"};
        } else if (write == "later payment") {
            QCOMPARE(sales.size(), 1);
            QCOMPARE(sales.first().value("totalPaid").toString(), "5.0");
            QCOMPARE(sales.first().value("balanceLeft").toString(), "0.0");
            QCOMPARE(m_service->requestsTo("update").size(), 1);
            // The service never had this invoice: the payment waits in the queue.
            queued = QStringList{"invoices/I1/update"};
        } else if (write == "product save") {
            QCOMPARE(apples.value("productName").toString(), "Green apples");
            // A product's save does not set its stock: the restored count stays.
            QCOMPARE(apples.value("itemsLeft").toString(), "20");
            const auto sent = m_service->requestsTo("update_product");
            QCOMPARE(sent.size(), 1);
            // and the service gets the count the device holds.
            QCOMPARE(sent.first().form.value("itemsLeft").toString().toDouble(), 20.0);
            // The name index follows the saved row, once.
            QCOMPARE(await(ProductModel::searchProductByName(kStore, "Green")).size(), 1);
        } else {
            QCOMPARE(m_service->requestsTo("update_product").size(), 1);
        }
        QCOMPARE(vantro_test::syncQueue(), queued);
    }

    // A product saved from its form whose request is out while a products
    // restore runs to its end: the service is left with the count the device
    // holds once both have ended, with nothing queued.
    void aProductSaveAroundARestoreSendsTheCountItStored()
    {
        ProductSchema product = ProductSchema::fromMap(vantro_test::localProduct("A"));
        product.productName = QStringLiteral("Green apples");
        product.itemsLeft = QStringLiteral("7");
        m_service->setMode(ServiceDouble::Mode::Hold, "update_product");
        QVariantMap answer;
        const auto save = [](ProductSchema product, QVariantMap *answer) -> QCoro::Task<> {
            *answer = co_await ProductModel::updateDB(product, QString());
        };
        const auto saved = std::make_shared<Started>();
        watch(save(product, &answer), saved);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        QVERIFY(await(backup::restoreSet(*m_providers, backup::DataSet::Products, kStore, m_file)));
        QCOMPARE(m_service->releaseHeld(), 1);
        vantro_test::detail::spinUntil(saved->done, 20000);
        QVERIFY(!saved->error);
        QVERIFY(answer.value("status").toBool());
        const QString held = vantro_test::localProduct("A").value("itemsLeft").toString();
        QVERIFY(!held.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(vantro_test::syncQueue(), QStringList{}, 20000);
        QCOMPARE(m_service->records["products"]["A"].value("itemsLeft").toString().toDouble(),
                 held.toDouble());
    }

    // A later payment builds on the invoice as the restore left it: issued
    // while the restore runs, it waits and reads the restored row; overtaken
    // by the restore after it was sent (its answer, busy here, may come while
    // the restore still runs), it is added to the restored row (once: a file
    // exported after the payment was stored holds it already) and the
    // service is brought to the device's totals.
    void aLaterPaymentBuildsOnTheRestoredInvoice_data()
    {
        QTest::addColumn<bool>("overtaken");
        QTest::addColumn<bool>("fileHoldsIt");
        QTest::addColumn<bool>("busyDuring"); // answered busy while the restore runs
        QTest::newRow("issued while the restore runs") << false << false << false;
        QTest::newRow("overtaken by the restore") << true << false << false;
        QTest::newRow("overtaken by a file holding it") << true << true << false;
        QTest::newRow("overtaken, answered busy while it runs") << true << false << true;
    }
    void aLaterPaymentBuildsOnTheRestoredInvoice()
    {
        QFETCH(bool, overtaken);
        QFETCH(bool, fileHoldsIt);
        QFETCH(bool, busyDuring);
        // The backup holds I1 at 1.0 paid; 2.0 more was paid since. Or it was
        // made once the payment of 1.0 below was stored: 4.0 paid.
        storePartPaidInvoice();
        if (fileHoldsIt)
            await(DBHelper::update("invoices", {{"totalPaid", "4.0"}, {"balanceLeft", "1.0"}},
                                   "invoiceID = ?", {"I1"}));
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const std::optional<QString> file = await(backup::exportSet(
            *m_providers, backup::DataSet::Invoices, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        QVERIFY(file);
        await(DBHelper::update("invoices", {{"totalPaid", "3.0"}, {"balanceLeft", "2.0"}},
                               "invoiceID = ?", {"I1"}));
        const InvoicePtr shown = storedInvoice();
        InvoiceProvider invoices;
        const auto restore = std::make_shared<Started>();
        const auto payment = std::make_shared<Started>();
        if (overtaken) {
            m_service->records["invoices"].insert("I1", {{"invoiceID", "I1"},
                                                         {"storeID", kStore},
                                                         {"totalPaid", "3.0"},
                                                         {"balanceLeft", "2.0"}});
            m_service->setMode(ServiceDouble::Mode::Hold, "update");
            watch(invoices.update(shown, Money::fromInt(1), nullptr), payment);
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
            if (busyDuring) {
                startHeldRestore(restore, backup::DataSet::Invoices, *file);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(m_service->failHeld(ServiceDouble::Mode::Busy503), 1);
                QTRY_VERIFY_WITH_TIMEOUT(payment->done || DBHelper::waitingForRestore() > 0, 20000);
                m_goOn.release();
            } else {
                watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file),
                      restore);
                vantro_test::detail::spinUntil(restore->done, 20000);
                m_service->releaseHeld();
            }
            m_service->resetMode();
        } else {
            startHeldRestore(restore, backup::DataSet::Invoices, *file);
            if (QTest::currentTestFailed())
                return;
            watch(invoices.update(shown, Money::fromInt(1), nullptr), payment);
            QTRY_COMPARE_WITH_TIMEOUT(DBHelper::waitingForRestore(), 1, 20000);
            m_goOn.release();
        }
        vantro_test::detail::spinUntil(restore->done, 20000);
        vantro_test::detail::spinUntil(payment->done, 20000);
        QVERIFY(!restore->error);
        const QVariantMap row = rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").value(0);
        if (overtaken) {
            // The service took the totals built on the rows from before; the
            // payment is added to the restored row unless it holds it, and the
            // service brought to it.
            QVERIFY(!payment->error);
            const int paid = fileHoldsIt ? 4 : 2;
            QCOMPARE(Money::parse(row.value("totalPaid")), Money::fromInt(paid));
            QCOMPARE(Money::parse(row.value("balanceLeft")), Money::fromInt(5 - paid));
            QCOMPARE(shown->balanceLeft, Money::fromInt(5 - paid));
            QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
            const QVariantMap &served = m_service->records["invoices"]["I1"];
            QCOMPARE(Money::parse(served.value("totalPaid")), Money::fromInt(paid));
            QCOMPARE(Money::parse(served.value("balanceLeft")), Money::fromInt(5 - paid));
        } else {
            QVERIFY(!payment->error);
            QCOMPARE(Money::parse(row.value("totalPaid")), Money::parse("2.0"));
            QCOMPARE(Money::parse(row.value("balanceLeft")), Money::parse("3.0"));
            QCOMPARE(shown->balanceLeft, Money::fromInt(3));
        }
    }

    // A payment is out when a restore puts back the invoice's row, and a
    // second payment is made on the restored row before the first's answer
    // comes: each counts once and in full on both sides (20 sold, 3 paid,
    // then 6, then 2: 11 paid, 9 left, the customer's debt down by 8), also
    // when the file was made once the first payment was stored.
    void aPaymentOnTheRestoredRowIsNotTheOvertakenOne_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<bool>("fileHoldsIt");
        QTest::newRow("customer, file before the payment") << false << false;
        QTest::newRow("walk-in, file before the payment") << true << false;
        QTest::newRow("customer, file holding the payment") << false << true;
    }
    void aPaymentOnTheRestoredRowIsNotTheOvertakenOne()
    {
        QFETCH(bool, walkIn);
        QFETCH(bool, fileHoldsIt);
        const QVariantMap totals{{"amount", "20.0"}, {"totalPaid", "3.0"}, {"balanceLeft", "17.0"}};
        if (walkIn) {
            storePartPaidInvoice();
        } else {
            QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann");
            ann.insert("debt", "17");
            vantro_test::seedLocalCustomers({ann});
            vantro_test::seedServiceCustomers(*m_service, {ann});
            storePartPaidInvoice("C1", "Ann");
        }
        await(DBHelper::update("invoices", totals, "invoiceID = ?", {"I1"}));
        QVariantMap served = totals;
        served.insert({{"invoiceID", "I1"},
                       {"storeID", kStore},
                       {"customerID", walkIn ? InvoiceModel::kWalkInID : "C1"}});
        m_service->records["invoices"].insert("I1", served);
        const auto exportFile = [this] {
            qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
            const std::optional<QString> file = await(backup::exportSet(
                *m_providers, backup::DataSet::Invoices, kStore, "Shop", QDate::currentDate()));
            m_service->install();
            return file;
        };
        std::optional<QString> file;
        if (!fileHoldsIt)
            file = exportFile();
        InvoiceProvider invoices;
        const auto first = std::make_shared<Started>();
        const auto second = std::make_shared<Started>();
        const auto restore = std::make_shared<Started>();
        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        watch(invoices.update(storedInvoice(), Money::fromInt(6), nullptr), first);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        if (fileHoldsIt)
            file = exportFile();
        QVERIFY(file);
        watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file), restore);
        vantro_test::detail::spinUntil(restore->done, 20000);
        QVERIFY(!restore->error);
        const InvoicePtr restored = storedInvoice();
        QCOMPARE(restored->totalPaid, Money::fromInt(fileHoldsIt ? 9 : 3));
        watch(invoices.update(restored, Money::fromInt(2), nullptr), second);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 2, 20000);
        QCOMPARE(m_service->releaseHeld(), 2);
        m_service->resetMode();
        vantro_test::detail::spinUntil(first->done, 20000);
        vantro_test::detail::spinUntil(second->done, 20000);
        QVERIFY(!first->error);
        QVERIFY(!second->error);
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        const QVariantMap row = rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").value(0);
        QCOMPARE(Money::parse(row.value("totalPaid")), Money::fromInt(11));
        QCOMPARE(Money::parse(row.value("balanceLeft")), Money::fromInt(9));
        const QVariantMap &onService = m_service->records["invoices"]["I1"];
        QCOMPARE(Money::parse(onService.value("totalPaid")), Money::fromInt(11));
        QCOMPARE(Money::parse(onService.value("balanceLeft")), Money::fromInt(9));
        if (!walkIn) {
            const QVariantMap customer =
                rowsOf("SELECT debt FROM customers WHERE customerID = 'C1'").value(0);
            QCOMPARE(Money::parse(customer.value("debt")), Money::fromInt(9));
            QCOMPARE(Money::parse(m_service->records["customers"]["C1"].value("debt")),
                     Money::fromInt(9));
        }
    }

    // A payment on an invoice only the service holds is out when a restore
    // brings the invoice's row: once the service answers, every payment made
    // here is on the row once, whether a second payment moved the kept one
    // onto the row meanwhile or an earlier kept payment went with it. The
    // till says done for a payment the row holds, also when the service lost
    // the invoice meanwhile (deleted on another device: the restored row
    // goes back to it).
    void aKeptPaymentOutDuringARestoreCountsOnce_data()
    {
        QTest::addColumn<QString>("around");
        QTest::addColumn<bool>("goneThere");
        QTest::newRow("paid again meanwhile") << "after" << false;
        QTest::newRow("answered while the restore runs") << "during" << false;
        QTest::newRow("an earlier payment kept") << "before" << false;
        QTest::newRow("gone on the service") << "" << true;
        QTest::newRow("gone on the service, paid again meanwhile") << "after" << true;
        // Undone by a later payment's answer before the restore: not on the row.
        QTest::newRow("undone before the restore") << "undone" << true;
    }
    void aKeptPaymentOutDuringARestoreCountsOnce()
    {
        QFETCH(QString, around);
        QFETCH(bool, goneThere);
        InvoicePtr shown;
        const std::optional<QString> file = keepOnTheServiceOnly(&shown);
        QVERIFY(file);
        if (around == "before") {
            m_service->faultFor = [](const ServiceDouble::Request &r) {
                return r.path == "update" ? ServiceDouble::Fault::Busy503
                                          : ServiceDouble::Fault::None;
            };
            QVERIFY(await(InvoiceModel::update(shown, Money::fromInt(1), nullptr))
                        .value("status")
                        .toBool());
            m_service->faultFor = nullptr;
        }

        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        auto first = InvoiceModel::update(shown, Money::fromInt(1), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        if (around == "undone") {
            m_service->resetMode();
            m_service->records["invoices"].remove("I1");
            QVERIFY(!await(InvoiceModel::update(shown, Money::fromInt(1), nullptr))
                         .value("status")
                         .toBool());
        }
        const auto restore = std::make_shared<Started>();
        if (around == "during") {
            // The service takes it while the restore holds the file.
            startHeldRestore(restore, backup::DataSet::Invoices, *file);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(m_service->releaseHeld(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(first.isReady() || DBHelper::waitingForRestore() > 0, 20000);
            m_goOn.release();
        } else {
            watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file),
                  restore);
        }
        vantro_test::detail::spinUntil(restore->done, 20000);
        QVERIFY(!restore->error);
        m_service->resetMode();
        if (goneThere)
            m_service->records["invoices"].remove("I1");
        if (around == "after")
            QVERIFY(await(InvoiceModel::update(storedInvoice(), Money::fromInt(1), nullptr))
                        .value("status")
                        .toBool());
        if (around != "during")
            QCOMPARE(m_service->releaseHeld(), 1);
        const QVariantMap answer = await(std::move(first));
        // 1.0 as listed, then a payment of 1.0 each the row holds.
        const bool undone = around == "undone";
        const int paid = undone ? 1 : around.isEmpty() || around == "during" ? 2 : 3;
        const QVariantMap row = rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").value(0);
        QCOMPARE(Money::parse(row.value("totalPaid")).text() + "/" +
                     Money::parse(row.value("balanceLeft")).text(),
                 Money::fromInt(paid).text() + "/" + Money::fromInt(5 - paid).text());
        QCOMPARE(answer.value("status").toBool(), !undone);
        if (!undone)
            QCOMPARE(answer.value("response").toString(), QString());
    }

    // A kept payment that a pass sends again is taken while a restore brings
    // the invoice's row back from a file made before it: the payment counts
    // on the row once, on both sides.
    void aKeptPaymentAPassSendsDuringARestoreCountsOnce()
    {
        QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann");
        ann.insert("debt", "4.0"); // I1's balance
        vantro_test::seedLocalCustomers({ann});
        vantro_test::seedServiceCustomers(*m_service, {ann});
        InvoicePtr shown;
        const std::optional<QString> file = keepOnTheServiceOnly(&shown, "C1", "Ann");
        QVERIFY(file);
        // Its answer lost: the payment waits, kept.
        m_service->faultFor = [](const ServiceDouble::Request &r) {
            return r.path == "update" ? ServiceDouble::Fault::Dropped : ServiceDouble::Fault::None;
        };
        QVERIFY(await(InvoiceModel::update(shown, Money::fromInt(1), nullptr))
                    .value("status")
                    .toBool());
        m_service->faultFor = nullptr;
        QVERIFY(vantro_test::syncQueue().contains("listed_payments/I1/update"));

        m_service->setMode(ServiceDouble::Mode::Hold, "update");
        fireAndForget(func_helper::syncData(kStore), "test pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        const auto restore = std::make_shared<Started>();
        watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file), restore);
        vantro_test::detail::spinUntil(restore->done, 20000);
        QVERIFY(!restore->error);
        QCOMPARE(m_service->releaseHeld(), 1);
        m_service->resetMode();
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        QVERIFY(rowsOf("SELECT * FROM listed_payments").isEmpty());
        const auto totals = [](const QVariantMap &invoice) {
            return Money::parse(invoice.value("totalPaid")).text() + "/" +
                   Money::parse(invoice.value("balanceLeft")).text();
        };
        const QString paid = Money::fromInt(2).text() + "/" + Money::fromInt(3).text();
        QCOMPARE(totals(rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").value(0)), paid);
        QCOMPARE(totals(m_service->records["invoices"]["I1"]), paid);
        const QVariantMap held =
            rowsOf("SELECT debt FROM customers WHERE customerID = 'C1'").value(0);
        QCOMPARE(Money::parse(held.value("debt")), Money::fromInt(3));
        QCOMPARE(Money::parse(m_service->records["customers"]["C1"].value("debt")),
                 Money::fromInt(3));
    }

    // A payment on a held invoice that has not reached the service when an
    // invoices restore removes the invoice's row (a file without it) still
    // reaches the service's invoice, and counts once on both sides: queued
    // before the restore (sent by a pass after it, or by one out while it
    // ran, or one that had read the queue and was out with an earlier entry),
    // or out while it ran and then taken or refused. Nothing of it is kept
    // once the service has it.
    void aPaymentOnARemovedRowStillReachesTheService_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("queued before the restore") << "queued";
        QTest::newRow("queued, a pass's send out during it") << "pass";
        QTest::newRow("queued, a pass out with an earlier entry") << "earlier";
        QTest::newRow("out during the restore, taken") << "taken";
        QTest::newRow("out during the restore, busy") << "busy";
    }
    void aPaymentOnARemovedRowStillReachesTheService()
    {
        QFETCH(QString, answer);
        const QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann"); // owes 5
        vantro_test::seedLocalCustomers({ann});
        vantro_test::seedServiceCustomers(*m_service, {ann});
        // The backup holds another invoice only.
        storePartPaidInvoice("C1", "Ann");
        await(DBHelper::update("invoices", {{"invoiceID", "I0"}, {"genInvoiceID", "G-0"}},
                               "invoiceID = ?", {"I1"}));
        await(DBHelper::update("invoice_products",
                               {{"invoiceID", "I0"}, {"invoiceProductID", "I0-0"}}, "invoiceID = ?",
                               {"I1"}));
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const std::optional<QString> file = await(backup::exportSet(
            *m_providers, backup::DataSet::Invoices, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        QVERIFY(file);
        storePartPaidInvoice("C1", "Ann"); // I1: 1.0 paid, 4.0 left, on both sides
        m_service->records["invoices"].insert("I1", {{"invoiceID", "I1"},
                                                     {"storeID", kStore},
                                                     {"customerID", "C1"},
                                                     {"totalPaid", "1.0"},
                                                     {"balanceLeft", "4.0"}});
        InvoiceProvider invoices;
        const auto payment = std::make_shared<Started>();
        const auto restore = std::make_shared<Started>();
        if (answer == "queued" || answer == "pass" || answer == "earlier") {
            if (answer == "earlier") {
                // Queued before the payment: the pass waits on its answer.
                const QVariantMap bob = vantro_test::customerRow("C2", kStore, "Bob");
                vantro_test::seedLocalCustomers({bob});
                vantro_test::seedServiceCustomers(*m_service, {bob});
                QVERIFY(await(func_helper::setSync("customers", "C2", "update", kStore)));
            }
            m_service->faultFor = [answer](const ServiceDouble::Request &r) {
                const bool busy =
                    r.path == "update" || (answer == "earlier" && r.path == "update_customer");
                return busy ? ServiceDouble::Fault::Busy503 : ServiceDouble::Fault::None;
            };
            watch(invoices.update(storedInvoice(), Money::fromInt(2), nullptr), payment);
            vantro_test::detail::spinUntil(payment->done, 20000);
            QVERIFY(vantro_test::syncQueue().contains("invoices/I1/update"));
            // The payment's own pass is over: the next reads the whole queue.
            QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
            if (answer != "queued") {
                m_service->setMode(ServiceDouble::Mode::Hold,
                                   answer == "pass" ? "update" : "update_customer");
                m_service->faultFor = nullptr;
                fireAndForget(func_helper::syncData(kStore), "test pass");
                QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
            }
            watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file),
                  restore);
            vantro_test::detail::spinUntil(restore->done, 20000);
            m_service->faultFor = nullptr;
            if (answer != "queued") {
                QCOMPARE(m_service->releaseHeld(), 1);
                m_service->resetMode();
            }
        } else {
            m_service->setMode(ServiceDouble::Mode::Hold, "update");
            watch(invoices.update(storedInvoice(), Money::fromInt(2), nullptr), payment);
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
            watch(backup::restoreSet(*m_providers, backup::DataSet::Invoices, kStore, *file),
                  restore);
            vantro_test::detail::spinUntil(restore->done, 20000);
            if (answer == "taken")
                QCOMPARE(m_service->releaseHeld(), 1);
            else
                QCOMPARE(m_service->failHeld(ServiceDouble::Mode::Busy503), 1);
            vantro_test::detail::spinUntil(payment->done, 20000);
            m_service->resetMode();
        }
        QVERIFY(!restore->error);
        QVERIFY(!payment->error);
        QVERIFY(rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        const QVariantMap &served = m_service->records["invoices"]["I1"];
        QCOMPARE(Money::parse(served.value("totalPaid")), Money::fromInt(3));
        QCOMPARE(Money::parse(served.value("balanceLeft")), Money::fromInt(2));
        QVERIFY(rowsOf("SELECT * FROM listed_payments").isEmpty());
        const QVariantMap customer =
            rowsOf("SELECT debt FROM customers WHERE customerID = 'C1'").value(0);
        QCOMPARE(Money::parse(customer.value("debt")), Money::fromInt(3));
        QCOMPARE(Money::parse(m_service->records["customers"]["C1"].value("debt")),
                 Money::fromInt(3));
    }

    // A record a restore brings back wins over its delete that the service
    // had not taken: the delete, waiting in the queue (the service busy), out
    // while the restore ran, or queued and sent by a pass that is out while
    // it runs, becomes the change that sends the record.
    // The restored customer is sold to, the restored invoice paid, the
    // restored purchase edited (also once the service took its delete: the
    // add that stands in for the edit moves the service's count, whether its
    // answer arrives or not), and both sides end with the device's records
    // and stock, nothing queued.
    void aRestoredRecordWinsOverItsDelete_data()
    {
        QTest::addColumn<QString>("kind");
        // "queued", "out" while the restore runs, queued and sent by a "pass"
        // out while it runs, or "taken" before it
        QTest::addColumn<QString>("moment");
        for (const char *kind : {"customer", "invoice", "purchase"}) {
            for (const char *moment : {"queued", "out", "pass"})
                QTest::addRow("%s, delete %s", kind, moment) << QString(kind) << QString(moment);
        }
        QTest::newRow("purchase, delete taken") << "purchase"
                                                << "taken";
        // The add that stands in for the edit is taken, its answer lost.
        QTest::newRow("purchase, delete taken, add unanswered") << "purchase"
                                                                << "taken, add unanswered";
    }
    void aRestoredRecordWinsOverItsDelete()
    {
        QFETCH(QString, kind);
        QFETCH(QString, moment);
        const QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann"); // owes 5
        QString id = "C1";
        backup::DataSet set = backup::DataSet::Customers;
        QString deletePath = "delete_customer";
        QString table = "customers";
        QString key = "customerID";
        if (kind == "customer") {
            vantro_test::seedLocalCustomers({ann});
            vantro_test::seedServiceCustomers(*m_service, {ann});
        } else if (kind == "invoice") {
            storePartPaidInvoice(); // I1: 2 apples, 1.0 paid, 4.0 left
            m_service->records["invoices"].insert("I1", rowsOf("SELECT * FROM invoices").first());
            m_service->records["invoice_products"].insert(
                "I1-0", rowsOf("SELECT * FROM invoice_products").first());
            id = "I1";
            set = backup::DataSet::Invoices;
            deletePath = "invoice/delete";
            table = "invoices";
            key = "invoiceID";
        } else {
            // One apple bought: 11 on both sides.
            PurchaseProvider purchases;
            QCOMPARE(await(purchases.insert(kStore, "emp-1", "sup-1", "INV-7", "2024-03-01",
                                            {vantro_test::purchaseItem("A", "10", "1", "1")}, "",
                                            std::nullopt, "a note")),
                     1);
            id = rowsOf("SELECT purchaseID FROM purchases").first().value("purchaseID").toString();
            set = backup::DataSet::Purchases;
            deletePath = "delete_store_purchase";
            table = "purchases";
            key = "purchaseID";
        }
        const QString genID =
            rowsOf("SELECT genID FROM purchases").value(0).value("genID").toString();
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const std::optional<QString> file =
            await(backup::exportSet(*m_providers, set, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        QVERIFY(file);
        QCOMPARE(vantro_test::syncQueue(), QStringList{});

        const auto deleted = std::make_shared<Started>();
        if (moment == "queued" || moment == "pass") {
            m_service->faultFor = [deletePath](const ServiceDouble::Request &r) {
                return r.path == deletePath ? ServiceDouble::Fault::Busy503
                                            : ServiceDouble::Fault::None;
            };
        } else if (moment == "out") {
            m_service->setMode(ServiceDouble::Mode::Hold, deletePath);
        }
        if (kind == "customer")
            watch(CustomerModel::deleteDB(kStore, id), deleted);
        else if (kind == "invoice")
            watch(InvoiceModel::deleteDB(kStore, *storedInvoice()), deleted);
        else
            watch(PurchaseModel::deleteDB(kStore, genID), deleted);
        if (moment == "out")
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        else
            vantro_test::detail::spinUntil(deleted->done, 20000);
        QVERIFY(rowsOf("SELECT * FROM " + table).isEmpty());
        if (moment == "pass") {
            QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
            m_service->faultFor = nullptr;
            m_service->setMode(ServiceDouble::Mode::Hold, deletePath);
            fireAndForget(func_helper::syncData(kStore), "test pass");
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        }

        QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, *file)));
        if (kind == "purchase" && moment == "queued") {
            // The count its delete queued waits for the change that now
            // names the purchase.
            QCOMPARE(rowsOf("SELECT waitsFor FROM sync_history WHERE dataID = 'A'")
                         .value(0)
                         .value("waitsFor")
                         .toString(),
                     id);
        }
        if (moment == "out" || moment == "pass") {
            QCOMPARE(m_service->releaseHeld(), 1);
            m_service->resetMode();
        }
        if (moment == "pass") {
            // The service took the delete; the entry it became was not ended
            // with it: queued still, or sent by the pass's next round.
            QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
            QVERIFY(m_service->records[table].contains(id) ||
                    vantro_test::syncQueue().contains(table + "/" + id + "/update"));
        }
        vantro_test::detail::spinUntil(deleted->done, 20000);
        QVERIFY(!deleted->error);
        m_service->faultFor = nullptr;

        // What the owner does next with the record shown again.
        if (moment != "out") {
            if (kind == "customer") {
                InvoicePtr sale = partPaidSale();
                sale->customer = CustomerSchema::fromMap(ann);
                InvoiceProvider invoices;
                QString refusal;
                try {
                    await(invoices.insert(sale));
                } catch (const DeletedHereError &e) {
                    refusal = e.message();
                }
                QCOMPARE(refusal, QString());
            } else if (kind == "invoice") {
                InvoiceProvider invoices;
                QVERIFY(await(invoices.update(storedInvoice(), Money::fromInt(2), nullptr)));
            } else {
                PurchaseProvider purchases;
                QVERIFY(await(purchases.update(kStore, "emp-1", id, genID, "INV-8", QString("1.0"),
                                               "0", "changed", "sup-1", "2024-03-02", std::nullopt,
                                               std::nullopt))
                            .value("status")
                            .toBool());
            }
        }
        if (moment.endsWith("add unanswered")) {
            const auto lost = std::make_shared<bool>(false);
            m_service->faultFor = [lost](const ServiceDouble::Request &r) {
                if (r.path != "purchase/add" || std::exchange(*lost, true))
                    return ServiceDouble::Fault::None;
                return ServiceDouble::Fault::TakenUnanswered;
            };
        }
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);

        const QVariantMap here =
            rowsOf("SELECT * FROM " + table + " WHERE " + key + " = ?", {id}).value(0);
        QVERIFY(!here.isEmpty());
        QVERIFY(m_service->records[table].contains(id));
        const QVariantMap &there = m_service->records[table][id];
        const bool written = moment != "out";
        const auto both = [&here, &there](const char *field) {
            return here.value(field).toString() + " / " + there.value(field).toString();
        };
        const auto amounts = [&here, &there](const char *field) {
            return Money::parse(here.value(field)).text() + " / " +
                   Money::parse(there.value(field)).text();
        };
        const auto expected = [](int amount) {
            return Money::fromInt(amount).text() + " / " + Money::fromInt(amount).text();
        };
        if (kind == "customer") {
            QCOMPARE(amounts("debt"), expected(written ? 9 : 5)); // the sale left 4 due
        } else if (kind == "invoice") {
            QCOMPARE(amounts("totalPaid"), expected(written ? 3 : 1));
            QCOMPARE(amounts("balanceLeft"), expected(written ? 2 : 4));
        } else {
            QCOMPARE(both("note"), written ? "changed / changed" : "a note / a note");
        }
        // A restore moves no stock: the service ends at the device's count.
        QCOMPARE(textform::toInt(m_service->records["products"]["A"].value("itemsLeft")),
                 vantro_test::localProduct("A").value("itemsLeft").toLongLong());
    }

    // A deletion issued while an invoices restore runs takes the customer's
    // totals down by what the restored invoice holds, not the row before.
    void aDeleteBuildsOnTheRestoredInvoice()
    {
        const QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann"); // owes 5
        vantro_test::seedLocalCustomers({ann});
        vantro_test::seedServiceCustomers(*m_service, {ann});
        // The backup holds I1 with 4.0 due; 2.0 more was paid since.
        storePartPaidInvoice("C1", "Ann");
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const std::optional<QString> file = await(backup::exportSet(
            *m_providers, backup::DataSet::Invoices, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        QVERIFY(file);
        await(DBHelper::update("invoices", {{"totalPaid", "3.0"}, {"balanceLeft", "2.0"}},
                               "invoiceID = ?", {"I1"}));
        const InvoiceSchema invoice = *storedInvoice();

        const auto restore = std::make_shared<Started>();
        startHeldRestore(restore, backup::DataSet::Invoices, *file);
        if (QTest::currentTestFailed())
            return;
        const auto deleted = std::make_shared<Started>();
        watch(InvoiceModel::deleteDB(kStore, invoice), deleted);
        QTRY_VERIFY_WITH_TIMEOUT(DBHelper::waitingForRestore() > 0, 20000);
        m_goOn.release();
        vantro_test::detail::spinUntil(restore->done, 20000);
        vantro_test::detail::spinUntil(deleted->done, 20000);
        QVERIFY(!restore->error);
        QVERIFY(!deleted->error);
        QVERIFY(rowsOf("SELECT * FROM invoices WHERE invoiceID = 'I1'").isEmpty());
        const QVariantMap customer =
            rowsOf("SELECT debt FROM customers WHERE customerID = 'C1'").value(0);
        QCOMPARE(Money::parse(customer.value("debt")), Money::parse("1"));
    }

    // A cart begun before a products restore holds the products as they were
    // (here under another name and price): nothing of it is written over the
    // restored rows or sent, whether the sale's write-back comes after the
    // restore or while it runs, and the cart is emptied.
    void aCartIsNotWrittenOverRestoredProducts_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("write-back after the restore") << false;
        QTest::newRow("write-back while it runs") << true;
    }
    void aCartIsNotWrittenOverRestoredProducts()
    {
        QFETCH(bool, during);
        // The catalogue the cart reads, before the restore.
        QVariantMap &served = renameApples();
        ProductProvider &cart = m_providers->productProvider();
        putTwoApplesIn(cart);
        if (QTest::currentTestFailed())
            return;
        m_service->clearLog();

        const auto restore = std::make_shared<Started>();
        const auto writeBack = std::make_shared<Started>();
        if (during) {
            startHeldRestore(restore);
            if (QTest::currentTestFailed())
                return;
            watch(cart.resetProducts(cart), writeBack);
            QTRY_VERIFY_WITH_TIMEOUT(writeBack->done || DBHelper::waitingForRestore() > 0, 20000);
            m_goOn.release();
        } else {
            watch(backup::restoreSet(*m_providers, backup::DataSet::Products, kStore, m_file),
                  restore);
            vantro_test::detail::spinUntil(restore->done, 20000);
            QVERIFY(cart.cart().isEmpty());
            watch(cart.resetProducts(cart), writeBack);
        }
        vantro_test::detail::spinUntil(restore->done, 20000);
        vantro_test::detail::spinUntil(writeBack->done, 20000);
        QVERIFY(!restore->error);
        QVERIFY(!writeBack->error);
        const QVariantMap apples = vantro_test::localProduct("A");
        QCOMPARE(apples.value("productName").toString(), "Apples");
        QCOMPARE(Money::parse(apples.value("sellingPrice")), Money::parse("2.5"));
        QCOMPARE(apples.value("itemsLeft").toString(), "20");
        // A write-back under way sends the product as restored; one after the
        // restore finds the cart emptied and sends nothing.
        QCOMPARE(m_service->requestsTo("update_product").size(), during ? 1 : 0);
        if (during) {
            QCOMPARE(served.value("productName").toString(), "Apples");
            QCOMPARE(served.value("itemsLeft").toString(), "20");
        }
        QCOMPARE(vantro_test::syncQueue(), QStringList{});
        QVERIFY(cart.cart().isEmpty());
        // The next cart reads the restored products.
        const ProductList restored = await(cart.fetchProductsByCategory(kStore, "c1"));
        QVERIFY(!restored.isEmpty());
    }

    // A sale recorded while a products restore runs lowers the stock of the
    // restored row; its write-back sends that row (never the cart's record
    // from before), whether the restore emptied the cart meanwhile or failed
    // and left it as it was.
    void aRecordedSaleStockReachesTheService_data()
    {
        QTest::addColumn<bool>("restoreFails");
        QTest::newRow("restore stored") << false;
        QTest::newRow("restore failed") << true;
    }
    void aRecordedSaleStockReachesTheService()
    {
        QFETCH(bool, restoreFails);
        QVariantMap &served = renameApples();
        const int stockBefore = vantro_test::localProduct("A").value("itemsLeft").toInt();

        const auto restore = std::make_shared<Started>();
        if (restoreFails) {
            m_reached = false;
            DBHelper::setRestoreMidwayForTesting([this] {
                m_reached = true;
                m_goOn.acquire();
                throw DbError(QStringLiteral("The disk is full"));
            });
            watch(backup::restoreSet(*m_providers, backup::DataSet::Products, kStore, m_file),
                  restore);
            QTRY_VERIFY_WITH_TIMEOUT(m_reached, 20000);
        } else {
            startHeldRestore(restore);
            if (QTest::currentTestFailed())
                return;
        }
        // The cart is begun, and the sale recorded, while the restore runs.
        ProductProvider &cart = m_providers->productProvider();
        putTwoApplesIn(cart);
        if (QTest::currentTestFailed())
            return;
        InvoiceProvider invoices;
        const InvoicePtr sale = partPaidSale();
        const auto recorded = std::make_shared<Started>();
        watch(invoices.insert(sale), recorded);
        QTRY_VERIFY_WITH_TIMEOUT(DBHelper::waitingForRestore() > 0, 20000);
        m_goOn.release();
        vantro_test::detail::spinUntil(restore->done, 20000);
        vantro_test::detail::spinUntil(recorded->done, 20000);
        if (!restoreFails)
            QVERIFY(!restore->error);
        QVERIFY(!recorded->error);
        m_service->clearLog();

        ProductList lines;
        for (const ProductSchema &line : sale->products) {
            lines.append(std::make_shared<ProductSchema>(line));
            lines.last()->storeID = kStore; // as the sell button keeps them
        }
        await(cart.resetProducts(cart, {{"A", 2}}, lines));

        const QVariantMap apples = vantro_test::localProduct("A");
        QCOMPARE(apples.value("itemsLeft").toInt(), (restoreFails ? stockBefore : 20) - 2);
        QCOMPARE(apples.value("productName").toString(), restoreFails ? "Old apples" : "Apples");
        // Sent once, as stored: the sale's stock on the row the restore left.
        QCOMPARE(m_service->requestsTo("update_product").size(), 1);
        QCOMPARE(served.value("itemsLeft").toString(), apples.value("itemsLeft").toString());
        QCOMPARE(served.value("productName").toString(), apples.value("productName").toString());
        QCOMPARE(vantro_test::syncQueue(), QStringList{});
        QVERIFY(cart.cart().isEmpty());
    }

    // Writes issued during a restore run after it in the order they were
    // issued, each once; the restore's rows are all there.
    void waitingWritesKeepTheirOrder()
    {
        const auto restore = std::make_shared<Started>();
        startHeldRestore(restore);
        if (QTest::currentTestFailed())
            return;
        const auto first = std::make_shared<Started>();
        const auto second = std::make_shared<Started>();
        const QVariantMap two{{"productName", "Second"}};
        // The first write's caller goes on with a third once it has run: that
        // third is issued after the second and lands after it.
        watch(firstThenThird(), first);
        watch(DBHelper::update("products", two, "productID = ?", {"A"}), second);
        QCOMPARE(DBHelper::waitingForRestore(), 2);
        QVERIFY(!first->done && !second->done);
        m_goOn.release();
        vantro_test::detail::spinUntil(first->done, 20000);
        QVERIFY(second->done && restore->done);
        QVERIFY(!first->error && !second->error && !restore->error);
        QCOMPARE(vantro_test::localProduct("A").value("productName").toString(), "Third");
    }

    // A change a pass is sending when a restore of its set puts the file's
    // row in place of the one sent: the entry stays, and the next pass sends
    // the restored row, so both sides end with it.
    void aPassOvertakenByARestoreSendsTheRestoredRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("customer") << "customer";
        QTest::newRow("invoice") << "invoice";
        QTest::newRow("product") << "product";
    }
    void aPassOvertakenByARestoreSendsTheRestoredRow()
    {
        QFETCH(QString, kind);
        const bool customer = kind == "customer";
        const bool product = kind == "product";
        const QString table = customer ? "customers" : product ? "products" : "invoices";
        const QString id = customer ? "C1" : product ? "P1" : "I1";
        const QString field = customer ? "name" : product ? "productName" : "totalPaid";
        if (customer) {
            const QVariantMap ann = vantro_test::customerRow("C1", kStore, "Ann");
            vantro_test::seedLocalCustomers({ann});
            vantro_test::seedServiceCustomers(*m_service, {ann});
        } else if (product) {
            vantro_test::seedProduct(m_service,
                                     vantro_test::productRow("P1", "c1", "Ann", 5, "2.00"));
        } else {
            storePartPaidInvoice(); // 1.0 paid
            m_service->records["invoices"].insert("I1", rowsOf("SELECT * FROM invoices").first());
        }
        qunsetenv("VANTRO_SERVICE_URL"); // the file is made of the local rows
        const backup::DataSet set = customer  ? backup::DataSet::Customers
                                    : product ? backup::DataSet::Products
                                              : backup::DataSet::Invoices;
        const std::optional<QString> file =
            await(backup::exportSet(*m_providers, set, kStore, "Shop", QDate::currentDate()));
        m_service->install();
        QVERIFY(file);
        // Changed since, and queued.
        const QVariantMap changed = customer || product
                                        ? QVariantMap{{field, "Ann Bell"}}
                                        : QVariantMap{{"totalPaid", "3.0"}, {"balanceLeft", "2.0"}};
        const QString key = customer ? "customerID" : product ? "productID" : "invoiceID";
        await(DBHelper::update(table, changed, key + QStringLiteral(" = ?"), {id}));
        QVERIFY(await(func_helper::setSync(table, id, "update", kStore)));

        m_service->setMode(ServiceDouble::Mode::Hold, customer  ? "update_customer"
                                                      : product ? "update_product"
                                                                : "update");
        fireAndForget(func_helper::syncData(kStore), "test pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        QVERIFY(await(backup::restoreSet(*m_providers, set, kStore, *file)));
        QCOMPARE(m_service->releaseHeld(), 1);
        m_service->resetMode();
        QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
        const QVariantMap here = rowsOf("SELECT * FROM " + table).value(0);
        const QVariant there = m_service->records[table][id].value(field);
        const QString restored = customer || product ? "Ann" : Money::fromInt(1).text();
        const auto shown = [customer, product](const QVariant &value) {
            return customer || product ? value.toString() : Money::parse(value).text();
        };
        QCOMPARE(shown(here.value(field)), restored);
        QCOMPARE(shown(there), restored);
    }

    // A sign-out that waits (here behind a restore) ends only its own session:
    // a second press meanwhile does nothing, and a session ended and started
    // again by another path meanwhile is left alone.
    void aWaitingSignOutLeavesTheNextSessionAlone()
    {
        auto restore = std::make_shared<Started>();
        startHeldRestore(restore);
        auto first = std::make_shared<Started>();
        watch(session_actions::signOut(*m_providers, {}), first);
        QVERIFY(!first->done);
        QVERIFY(session_actions::signOutUnderWay(*m_providers));
        auto second = session_actions::signOut(*m_providers, {});
        QVERIFY(second.isReady());
        // The session ends and the next store signs in before the first
        // sign-out's wait is over.
        m_providers->clearSession();
        auto next = std::make_shared<StoreSchema>();
        next->storeID = QStringLiteral("store-2");
        m_providers->storeProvider().store = next;
        m_goOn.release();
        QTRY_VERIFY_WITH_TIMEOUT(restore->done && first->done, 20000);
        QVERIFY(!first->error);
        QVERIFY(!session_actions::signOutUnderWay(*m_providers));
        QCOMPARE(m_providers->storeProvider().store, next);
    }
};

VANTRO_TEST_MAIN(TestWritesDuringRestore)
#include "test_writes_during_restore.moc"
