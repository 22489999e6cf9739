#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/message_provider.h"
#include "controllers/order_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/statistic_provider.h"
#include "controllers/store_provider.h"
#include "controllers/supplier_provider.h"
#include "helper/db_helper.h"

#include <QDeadlineTimer>

#include <functional>

using vantro_test::await;

namespace {

const QString kFirst = QStringLiteral("store-a");
const QString kSecond = QStringLiteral("store-b");

// What a started load becomes for the table: its answer is not looked at.
template<typename T>
QCoro::Task<> loading(QCoro::Task<T> task)
{
    co_await task;
}

template<typename List, typename Id>
QStringList idsOf(const List &records, Id id)
{
    QStringList ids;
    for (const auto &record : records)
        ids << (*record.*id).value_or(QString());
    return ids;
}

bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One state holder that loads from the service: the endpoint its load asks,
// what the first store's service answers there, how the load starts, the
// second store's local rows, and what the holder then holds (identifiers).
struct Holder
{
    QString method;
    QString path;
    QVariant firstStoresAnswer;
    std::function<QCoro::Task<>(Providers &)> startFirst;
    std::function<void()> storeSecond;
    std::function<QStringList(Providers &)> heldNow;
    std::function<QStringList(Providers &)> loadSecond;
};

QVariantMap row(std::initializer_list<std::pair<QString, QVariant>> fields)
{
    QVariantMap map;
    for (const auto &[key, value] : fields)
        map.insert(key, value);
    return map;
}

void insertLocal(const QString &table, const QVariantMap &values)
{
    await(DBHelper::insert(table, values));
}

Holder holder(const QString &name)
{
    if (name == "customers")
        return {"GET",
                "select_store_customers",
                QVariantList{row({{"customerID", "a1"}, {"storeID", kFirst}, {"name", "Ann"}})},
                [](Providers &p) { return loading(p.customerProvider().fetchCustomers(kFirst)); },
                [] {
                    insertLocal("customers", row({{"customerID", "b1"}, {"storeID", kSecond}}));
                },
                [](Providers &p) {
                    return idsOf(p.customerProvider().customers(), &CustomerSchema::customerID);
                },
                [](Providers &p) {
                    return idsOf(await(p.customerProvider().fetchCacheCustomers(kSecond)),
                                 &CustomerSchema::customerID);
                }};
    if (name == "suppliers")
        return {"GET",
                "select_store_suppliers",
                QVariantList{row({{"supplierID", "a1"}, {"storeID", kFirst}, {"supplier", "A"}})},
                [](Providers &p) { return loading(p.supplierProvider().fetchSuppliers(kFirst)); },
                [] {
                    insertLocal("suppliers", row({{"supplierID", "b1"}, {"storeID", kSecond}}));
                },
                [](Providers &p) {
                    return idsOf(p.supplierProvider().suppliers(), &SupplierSchema::supplierID);
                },
                [](Providers &p) {
                    return idsOf(await(p.supplierProvider().fetchCacheSuppliers(kSecond)),
                                 &SupplierSchema::supplierID);
                }};
    if (name == "purchases")
        return {"GET",
                "select_limited_store_purchases",
                QVariantList{row({{"purchaseID", "a1"}, {"storeID", kFirst}, {"genID", "ga"}})},
                [](Providers &p) { return loading(p.purchaseProvider().fetchPurchases(kFirst)); },
                [] {
                    insertLocal("purchases",
                                row({{"purchaseID", "b1"}, {"storeID", kSecond}, {"genID", "gb"}}));
                },
                [](Providers &p) {
                    return idsOf(p.purchaseProvider().purchases(),
                                 &PurchaseProductSchema::purchaseID);
                },
                [](Providers &p) {
                    return idsOf(await(p.purchaseProvider().fetchCachePurchases(kSecond)),
                                 &PurchaseProductSchema::purchaseID);
                }};
    if (name == "invoices")
        return {"GET",
                "invoice",
                QVariantList{row({{"invoiceID", "a1"}, {"storeID", kFirst}, {"amount", "5"}})},
                [](Providers &p) { return loading(p.invoiceProvider().fetchByLimit(kFirst, 0)); },
                [] {
                    insertLocal("invoices",
                                row({{"invoiceID", "b1"}, {"storeID", kSecond}, {"amount", "3"}}));
                },
                [](Providers &p) {
                    return idsOf(p.invoiceProvider().invoices(), &InvoiceSchema::invoiceID);
                },
                [](Providers &p) {
                    return idsOf(await(p.invoiceProvider().fetchByLimit(kSecond, 0)),
                                 &InvoiceSchema::invoiceID);
                }};
    if (name == "orders")
        return {"GET",
                "order/store/count",
                7,
                [](Providers &p) { return loading(p.orderProvider().selectOrderCount()); },
                [] {},
                [](Providers &p) {
                    const qint64 n = p.orderProvider().cachedOrderCount;
                    return n ? QStringList{QString::number(n)} : QStringList();
                },
                [](Providers &p) {
                    const qint64 n = await(p.orderProvider().selectOrderCount());
                    return n ? QStringList{QString::number(n)} : QStringList();
                }};
    if (name == "messages")
        return {"POST",
                "message/store/all",
                QVariantList{row({{"uniqueID", "a1"}, {"storeID", kFirst}, {"message", "Hi"}})},
                [](Providers &p) {
                    MessageSchema request;
                    request.storeID = kFirst;
                    return loading(p.messageProvider().fetchAllMessages(request));
                },
                [] {},
                [](Providers &p) {
                    return idsOf(p.messageProvider().conversations, &MessageSchema::uniqueID);
                },
                [](Providers &p) {
                    MessageSchema request;
                    request.storeID = kSecond;
                    await(p.messageProvider().fetchAllMessages(request));
                    return idsOf(p.messageProvider().conversations, &MessageSchema::uniqueID);
                }};
    if (name == "statistics")
        return {"GET",
                "invoice",
                QVariantList{row({{"totalPaid", "50"}, {"amount", "50"}, {"balanceLeft", "0"}})},
                [](Providers &p) {
                    return loading(p.statisticProvider().selectDashboardSalesSummary("2020-01-01",
                                                                                     "2030-01-01"));
                },
                [] {},
                [](Providers &p) {
                    const double total =
                        p.statisticProvider().dashboardSummary.value("total").toDouble();
                    return total > 0 ? QStringList{QString::number(total)} : QStringList();
                },
                [](Providers &p) {
                    const QVariantMap summary =
                        await(p.statisticProvider().selectDashboardSalesSummary("2020-01-01",
                                                                                "2030-01-01"));
                    const double total = summary.value("total").toDouble();
                    return total > 0 ? QStringList{QString::number(total)} : QStringList();
                }};
    if (name == "employees")
        return {"GET",
                "select_store_employees",
                QVariantList{row({{"employeeID", "a1"}, {"storeID", kFirst}, {"employee", "A"}})},
                [](Providers &p) { return loading(p.employeeProvider().fetchSellers(kFirst)); },
                [] {
                    insertLocal(
                        "employees",
                        row({{"employeeID", "b1"}, {"storeID", kSecond}, {"employee", "B"}}));
                },
                [](Providers &p) {
                    return idsOf(p.employeeProvider().sellers, &EmployeeSchema::employeeID);
                },
                [](Providers &p) {
                    return idsOf(await(p.employeeProvider().fetchSellers(kSecond)),
                                 &EmployeeSchema::employeeID);
                }};
    // The catalogue: the product picker's list, the category pages, the
    // alert list and the count. Store B's product b1 needs attention (no stock).
    const auto productB = [] {
        insertLocal("categories",
                    row({{"categoryID", "c1"}, {"storeID", kSecond}, {"category", "Drinks"}}));
        insertLocal("products", row({{"productID", "b1"},
                                     {"storeID", kSecond},
                                     {"categoryID", "c1"},
                                     {"productName", "B"},
                                     {"itemsLeft", 0},
                                     {"alertQuantity", 5}}));
    };
    const QVariantList productsOfA{row({{"productID", "a1"},
                                        {"storeID", kFirst},
                                        {"categoryID", "c1"},
                                        {"productName", "A"},
                                        {"itemsLeft", 0}})};
    const auto productIds = [](const ProductList &products) {
        return idsOf(products, &ProductSchema::productID);
    };
    const auto count = [](std::optional<qint64> n) {
        return n && *n ? QStringList{QString::number(*n)} : QStringList();
    };
    if (name == "products")
        return {"GET",
                "product/store/all",
                productsOfA,
                [](Providers &p) { return loading(p.productProvider().fetchAllProducts(kFirst)); },
                productB,
                [=](Providers &p) { return productIds(p.productProvider().allProducts()); },
                [=](Providers &p) {
                    return productIds(await(p.productProvider().fetchAllProducts(kSecond)));
                }};
    if (name == "product pages")
        return {"GET",
                "product/category",
                productsOfA,
                [](Providers &p) {
                    return loading(p.productProvider().fetchProductsByCategory(kFirst, "c1"));
                },
                productB,
                [=](Providers &p) {
                    return productIds(p.productProvider().productsByCategory().value("c1"));
                },
                [=](Providers &p) {
                    return productIds(
                        await(p.productProvider().fetchProductsByCategory(kSecond, "c1")));
                }};
    if (name == "product alerts")
        return {"GET",
                "product/expired",
                productsOfA,
                [](Providers &p) {
                    return loading(p.productProvider().selectExpiryProducts(kFirst, "2030-01-01"));
                },
                productB,
                [=](Providers &p) { return productIds(p.productProvider().alertProducts()); },
                [=](Providers &p) {
                    return productIds(
                        await(p.productProvider().selectExpiryProducts(kSecond, "2030-01-01")));
                }};
    if (name == "product count")
        return {"GET",
                "product/count",
                7,
                [](Providers &p) { return loading(p.productProvider().getProductCount(kFirst)); },
                productB,
                [=](Providers &p) { return count(p.productProvider().productCount()); },
                [=](Providers &p) {
                    return count(await(p.productProvider().getProductCount(kSecond)));
                }};
    // The current store: a read of the signed-in store that answers after
    // the sign-out must not make that store current again.
    return {"GET",
            "store/auth",
            row({{"storeID", kFirst}, {"storeName", "A"}}),
            [](Providers &p) { return loading(p.storeProvider().getStore()); },
            [] {},
            [](Providers &p) {
                const auto &store = p.storeProvider().store;
                return store ? QStringList{store->storeID.value_or(QString())} : QStringList();
            },
            [](Providers &p) {
                const auto &store = p.storeProvider().store;
                return store ? QStringList{store->storeID.value_or(QString())} : QStringList();
            }};
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

private slots:
    void init() { m_service = vantro_test::startService(this, kFirst); }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // A load started in one session changes nothing once that session has
    // ended: its answer, arriving after the sign-out, never reaches the next
    // store's lists.
    void loadAnsweredAfterSignOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("second"); // what the second store's load holds
        const QStringList one{"b1"};
        QTest::newRow("customers") << "customers" << one;
        QTest::newRow("suppliers") << "suppliers" << one;
        QTest::newRow("purchases") << "purchases" << one;
        QTest::newRow("invoices") << "invoices" << one;
        QTest::newRow("orders") << "orders" << QStringList();
        QTest::newRow("messages") << "messages" << QStringList();
        QTest::newRow("statistics") << "statistics" << QStringList();
        QTest::newRow("employees") << "employees" << one;
        QTest::newRow("store") << "store" << QStringList();
        QTest::newRow("products") << "products" << one;
        QTest::newRow("product pages") << "product pages" << one;
        QTest::newRow("product alerts") << "product alerts" << one;
        QTest::newRow("product count") << "product count" << QStringList{"1"};
    }
    void loadAnsweredAfterSignOut()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, second);
        const Holder h = holder(name);
        const QVariant answer = h.firstStoresAnswer;
        m_service->on(h.method, h.path,
                      [answer](ServiceDouble &, const ServiceDouble::Request &,
                               const QStringList &) { return ServiceDouble::ok(answer); });
        m_service->on("GET", "invoice/products",
                      [](ServiceDouble &, const ServiceDouble::Request &, const QStringList &) {
                          return ServiceDouble::ok(QVariantList());
                      });
        Providers providers;
        m_service->setMode(ServiceDouble::Mode::Hold);
        QCoro::Task<> started = h.startFirst(providers);
        QVERIFY(waitFor([&] { return m_service->heldCount() == 1; }));

        providers.clearSession(); // the sign-out
        m_service->resetMode();
        QCOMPARE(m_service->releaseHeld(), 1);
        await(std::move(started));
        QCOMPARE(h.heldNow(providers), QStringList());

        // The next store signs in without the service.
        qputenv("VANTRO_SERVICE_URL", "");
        h.storeSecond();
        QCOMPARE(h.loadSecond(providers), second);
    }
};

VANTRO_TEST_MAIN(TestSessionEnd)
#include "test_session_end.moc"
