#include "await.h"
#include "customer_fixture.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "record_compare.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/backup_sets.h"
#include "controllers/category_provider.h"
#include "controllers/customer_provider.h"
#include "controllers/employee_provider.h"
#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/supplier_provider.h"
#include "controllers/unit_provider.h"
#include "helper/db_helper.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "helper/khttp.h"
#include "models/invoice_model.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

using vantro_test::await;
using Fault = ServiceDouble::Fault;

// The program's writes run in a child process (this program started again
// with "--child") against the service double, which runs here and outlives
// the child. The child is killed (SIGKILL) or asked to quit at a chosen
// moment of a chosen write, or at random moments of random writes; then a
// healthy pass runs here over the same database file, and the device and
// the service must hold the same records, each product's count being its
// start less what the sales kept on that side sold plus what its purchases
// bought.

namespace {

const QString kStore = QStringLiteral("store-1"); // the fixtures' store
const QString kEmployee = QStringLiteral("employee-1");
const QStringList kProducts{"P1", "P2", "P3"};
constexpr qint64 kStart = 100; // each product's count before any sale or purchase
// A part-paid sale of C0's that only the service holds (made on another
// device): the device pays it as listed from the service.
const QString kListedInvoice = QStringLiteral("I9");
const char *kChildArg = "--child";

// When the child is stopped, as seen from the request that marks it.
// Answered: the child ends itself as the answer arrives, before it goes on.
// Quit: the program quits the way a closed window ends it, the write's
// answer still on its way.
enum class Moment { NotKilled, BeforeTaken, TakenUnanswered, Answered, Quit };
const char *const kMomentNames[]{"not killed", "before taken", "taken, unanswered", "answered",
                                 "graceful quit"};

// --- the child ---

QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {})
{
    return await(DBHelper::rawQuery(sql, values), 30000);
}

// The child reads by awaiting, never by a loop of its own: a quit must end
// the program's one event loop at once.
QCoro::Task<QVariantMap> rowOf(QString table, QString key, QString id)
{
    // (The values are made before the await: GCC keeps no initializer list
    // in a coroutine's frame.)
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key);
    const QVariantList values{id};
    const QList<QVariantMap> found = co_await DBHelper::rawQuery(sql, values);
    co_return found.value(0);
}

// The id of a row of the table: `wanted` when it names one, else one at
// random (none when the table has none).
QCoro::Task<QString> pickRow(QString table, QString key, QString wanted, QRandomGenerator *random,
                             QString where = {})
{
    if (where.isEmpty())
        where = QStringLiteral("1");
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE storeID = ? AND %3 ORDER BY rowid")
                            .arg(key, table, where);
    const QVariantList values{kStore};
    const QList<QVariantMap> found = co_await DBHelper::rawQuery(sql, values);
    QStringList ids;
    for (const QVariantMap &row : found)
        ids.append(row.value(key).toString());
    if (!random)
        co_return ids.contains(wanted) ? wanted : QString();
    co_return ids.isEmpty() ? QString() : ids.at(int(random->bounded(quint32(ids.size()))));
}

// The writes as the screens make them, through the program's providers.
// Each names its record: the seeded one, or one at random.
struct Writer
{
    Providers providers;
    QRandomGenerator *random = nullptr;
    int made = 0;

    QString named(const QString &what) { return what + QString::number(++made); }

    QCoro::Task<> sale()
    {
        auto invoice = std::make_shared<InvoiceSchema>();
        invoice->storeID = kStore;
        invoice->employeeID = kEmployee;
        ProductList lines;
        for (const QString &id : kProducts) {
            if (id == "P3" || (random && random->bounded(2u) == 0))
                continue;
            ProductSchema line =
                ProductSchema::fromMap(co_await rowOf("products", "productID", id));
            line.sellingPrice = "10";
            line.itemsSelected = "1";
            invoice->products.append(line);
            lines.append(std::make_shared<ProductSchema>(line));
        }
        if (lines.isEmpty())
            co_return;
        const Money amount = Money::fromInt(10) * lines.size();
        invoice->amount = amount;
        // Sold on credit to a customer: part paid, the rest the customer's debt.
        const QString customerID = co_await pickRow("customers", "customerID", "C0", random);
        if (!customerID.isEmpty()) {
            invoice->customer =
                CustomerSchema::fromMap(co_await rowOf("customers", "customerID", customerID));
            invoice->totalPaid = amount - Money::fromInt(5);
            invoice->balanceLeft = Money::fromInt(5);
        } else {
            invoice->totalPaid = amount;
            invoice->balanceLeft = Money();
        }
        co_await providers.invoiceProvider().insert(invoice);
        // The till writes the sold stock back once the sale is recorded.
        co_await providers.productProvider().writeBackLines(lines);
    }
    QCoro::Task<> payment()
    {
        const QString id = co_await pickRow("invoices", "invoiceID", "I0", random,
                                            "CAST(balanceLeft AS REAL) > 0");
        if (id.isEmpty())
            co_return;
        const auto map = co_await InvoiceModel::selectLocal(id);
        const InvoicePtr invoice = InvoiceProvider::setInvoice({*map}).first();
        const QString customerID = map->value("customerID").toString();
        CustomerPtr customer;
        if (!customerID.isEmpty())
            customer = std::make_shared<CustomerSchema>(
                CustomerSchema::fromMap(co_await rowOf("customers", "customerID", customerID)));
        InvoiceProvider payments;
        co_await payments.update(invoice, Money::parse("2.5"), customer);
    }
    // A payment on the invoice only the service holds, listed from it as the
    // invoices screen lists it.
    QCoro::Task<> listedPayment()
    {
        const QList<QVariantMap> page = co_await InvoiceModel::selectByLimit(kStore, 0);
        for (const QVariantMap &map : page) {
            if (map.value("invoiceID").toString() != kListedInvoice)
                continue;
            const InvoicePtr invoice = InvoiceProvider::setInvoice({map}).first();
            if (!invoice->balanceLeft || !invoice->balanceLeft->isAboveZero())
                co_return;
            const auto customer = std::make_shared<CustomerSchema>(
                CustomerSchema::fromMap(co_await rowOf("customers", "customerID", "C0")));
            InvoiceProvider payments;
            co_await payments.update(invoice, Money::parse("1.5"), customer);
        }
    }
    QCoro::Task<> saleDeletion()
    {
        const QString id = co_await pickRow("invoices", "invoiceID", "I0", random);
        if (id.isEmpty())
            co_return;
        const auto map = co_await InvoiceModel::selectLocal(id);
        const InvoicePtr invoice = InvoiceProvider::setInvoice({*map}).first();
        co_await providers.invoiceProvider().delete_(invoice, providers.productProvider());
    }
    QCoro::Task<> purchase()
    {
        const QString supplierID = co_await pickRow("suppliers", "supplierID", "S0", random);
        if (supplierID.isEmpty())
            co_return;
        QList<PurchaseProductSchema> lines;
        for (const QString &id : kProducts) {
            if (id == "P3" || (random && random->bounded(2u) == 0 && !lines.isEmpty()))
                continue;
            const QVariantMap product = co_await rowOf("products", "productID", id);
            // At the price and tax it sells with: the purchase changes only
            // the count (the service double takes no price from a purchase).
            lines.append(vantro_test::purchaseItem(
                id, product.value("itemsLeft").toString(), "3", "6", "5",
                product.value("sellingPrice").toString(), product.value("tax").toString()));
        }
        co_await providers.purchaseProvider().insert(kStore, kEmployee, supplierID, named("INV-"),
                                                     "2024-05-02", lines, QString(), std::nullopt,
                                                     "note");
    }
    QCoro::Task<> purchaseDeletion()
    {
        const QString genID = co_await pickRow("purchases", "genID", "g-0", random);
        if (!genID.isEmpty())
            co_await providers.purchaseProvider().delete_(kStore, genID);
    }
    QCoro::Task<> productEdit()
    {
        const QString id = random ? kProducts.at(int(random->bounded(3u))) : QStringLiteral("P3");
        auto product = std::make_shared<ProductSchema>(
            ProductSchema::fromMap(co_await rowOf("products", "productID", id)));
        const QString category = product->categoryID.value_or(QString());
        product->productName = named("Renamed ");
        product->sellingPrice = "12";
        co_await providers.productProvider().update(product, providers.productProvider(), category);
    }
    QCoro::Task<> customerAdd()
    {
        CustomerSchema customer;
        customer.storeID = kStore;
        customer.employeeID = kEmployee;
        customer.name = named("Customer ");
        customer.mobile = "0801";
        customer.totalSpent = "0";
        customer.debt = "0";
        co_await providers.customerProvider().insert(customer);
    }
    QCoro::Task<> customerEdit()
    {
        const QString id = co_await pickRow("customers", "customerID", "C0", random);
        if (id.isEmpty())
            co_return;
        CustomerSchema customer =
            CustomerSchema::fromMap(co_await rowOf("customers", "customerID", id));
        customer.name = named("Renamed ");
        co_await providers.customerProvider().update(customer);
    }
    QCoro::Task<> supplierAdd()
    {
        SupplierSchema supplier;
        supplier.storeID = kStore;
        supplier.employeeID = kEmployee;
        supplier.supplier = named("Supplier ");
        supplier.mobile = "0802";
        co_await providers.supplierProvider().insert(supplier);
    }
    QCoro::Task<> supplierEdit()
    {
        const QString id = co_await pickRow("suppliers", "supplierID", "S0", random);
        if (id.isEmpty())
            co_return;
        SupplierSchema supplier =
            SupplierSchema::fromMap(co_await rowOf("suppliers", "supplierID", id));
        supplier.mobile = named("0803 ");
        co_await providers.supplierProvider().update(supplier);
    }
    QCoro::Task<> categoryAdd()
    {
        co_await providers.categoryProvider().insert(kStore, kEmployee, named("Category "),
                                                     std::nullopt, std::nullopt);
    }
    QCoro::Task<> unitAdd()
    {
        co_await providers.unitProvider().insert(kStore, kEmployee, named("Unit "), "", "active");
    }
    QCoro::Task<> employeeAdd()
    {
        EmployeeSchema employee;
        employee.storeID = kStore;
        employee.employeeName = named("Clerk ");
        employee.email = QStringLiteral("clerk%1-%2@example.test")
                             .arg(made)
                             .arg(QCoreApplication::applicationPid());
        employee.password = "secret-123";
        employee.productPerm = 1;
        co_await providers.employeeProvider().insert(employee);
    }

    // A newer backup of the set, made as the tile makes it (from the
    // service), restored while a pass is out. The restore starts once a
    // request made after the pass began has come back: by then the pass
    // has read the queue and sends its first change, so that the restore
    // lands while changes the pass sends are out, not before it has begun.
    QCoro::Task<> restoreOverAPass(backup::DataSet set)
    {
        const std::optional<QString> file =
            co_await backup::exportSet(providers, set, kStore, "Corner", QDate::currentDate());
        if (!file)
            co_return;
        fireAndForget(func_helper::syncData(kStore), "pass over a restore");
        co_await KHTTP::checkStatus();
        co_await backup::restoreSet(providers, set, kStore, *file);
    }

    QCoro::Task<> write(const QString &kind)
    {
        if (kind == "sale" || kind == "sale's stock")
            co_await sale();
        else if (kind == "payment")
            co_await payment();
        else if (kind == "listed payment")
            co_await listedPayment();
        else if (kind == "sale deletion")
            co_await saleDeletion();
        else if (kind == "purchase")
            co_await purchase();
        else if (kind == "purchase deletion")
            co_await purchaseDeletion();
        else if (kind == "product edit")
            co_await productEdit();
        else if (kind == "customer add")
            co_await customerAdd();
        else if (kind == "customer edit")
            co_await customerEdit();
        else if (kind == "supplier add")
            co_await supplierAdd();
        else if (kind == "supplier edit")
            co_await supplierEdit();
        else if (kind == "category add")
            co_await categoryAdd();
        else if (kind == "unit add")
            co_await unitAdd();
        else if (kind == "employee add")
            co_await employeeAdd();
        else if (kind == "invoices restore")
            co_await restoreOverAPass(backup::DataSet::Invoices);
        else if (kind == "customers restore")
            co_await restoreOverAPass(backup::DataSet::Customers);
    }
};

const QStringList kKinds{"sale",          "sale's stock",  "payment",           "listed payment",
                         "sale deletion", "purchase",      "purchase deletion", "product edit",
                         "customer add",  "customer edit", "supplier add",      "supplier edit",
                         "category add",  "unit add",      "employee add"};
// Rounds with restores draw these: a restore puts back the file's rows, so
// sales, deletions and purchases, whose counts a restore of their set alone
// would leave apart from their lines, stay out.
const QStringList kRestoreKinds{"payment",       "listed payment",   "customer add",
                                "customer edit", "invoices restore", "customers restore"};

// A write that fails is the program's own business (it tells the user);
// what both sides hold afterwards is what the test looks at.
QCoro::Task<> tryWrite(Writer &writer, QString kind)
{
    try {
        co_await writer.write(kind);
    } catch (const std::exception &e) {
        qWarning().noquote() << kind << "failed:" << e.what();
    }
}

QCoro::Task<> pass()
{
    try {
        co_await func_helper::syncData(kStore);
    } catch (const std::exception &e) {
        qWarning().noquote() << "pass failed:" << e.what();
    }
}

// "write <kind>", "pass" (one replay of the queue) or "random <seed>
// <round> [restores]": a dozen random writes with a pass after every fourth
// (with "restores", of kRestoreKinds).
QCoro::Task<> childWork(QStringList args)
{
    Writer writer;
    const QString what = args.value(0);
    if (what == "write" && args.value(1) == "every kind") {
        for (const QString &kind : kKinds) {
            if (kind != "sale's stock") // the sale's own
                co_await tryWrite(writer, kind);
        }
    } else if (what == "write") {
        for (const QString &kind : args.value(1).split('+'))
            co_await tryWrite(writer, kind);
    } else if (what == "pass") {
        co_await pass();
    } else {
        QRandomGenerator random(args.value(1).toUInt() * 7919u + args.value(2).toUInt());
        writer.random = &random;
        writer.made = 100 * args.value(2).toInt();
        const QStringList &kinds = args.value(3) == "restores" ? kRestoreKinds : kKinds;
        // The steps drawn, for a failure's report: the child may die at any one.
        QFile steps(qEnvironmentVariable("VANTRO_KILL_STEPS"));
        steps.open(QIODevice::Append | QIODevice::Unbuffered);
        for (int step = 1; step <= 12; ++step) {
            const QString kind = kinds.at(int(random.bounded(quint32(kinds.size()))));
            steps.write(kind.toUtf8() + (step % 4 == 0 ? ", pass; " : "; "));
            co_await tryWrite(writer, kind);
            if (step % 4 == 0)
                co_await pass();
        }
    }
    QCoreApplication::quit();
}

// The child: the work named by its arguments; "quit" on its input quits
// the program with whatever is under way; with "--answered <n> <path>" it
// ends itself (SIGKILL) once the n-th answer to a write (to that path, when
// one is named) has arrived, before anything after it runs.
int childMain(QStringList args)
{
    KHTTP::setTimeoutMs(5000);
    const qsizetype answered = args.indexOf("--answered");
    if (answered >= 0) {
        const int nth = args.value(answered + 1).toInt();
        const QString path = args.value(answered + 2);
        args = args.mid(0, answered);
        // The manager hears of an answer before the write that waits for it.
        QObject::connect(&KHTTP::network(), &QNetworkAccessManager::finished,
                         QCoreApplication::instance(), [nth, path](QNetworkReply *reply) {
                             static int seen = 0;
                             if (reply->operation() != QNetworkAccessManager::PostOperation)
                                 return;
                             if (path != "-" && reply->url().path() != "/api/" + path)
                                 return;
                             if (++seen == nth)
                                 ::raise(SIGKILL);
                         });
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            input.setEnabled(false);
        else
            QCoreApplication::quit(); // "quit": as the window's close ends the program
    });
    fireAndForget(childWork(args), "child work");
    return QCoreApplication::exec();
}

// --- checks ---

const QList<vantro_test::ComparedKind> kCompared{
    {"categories", "categoryID", {"category"}},
    {"units", "unitID", {"unit"}},
    {"customers", "customerID", {"name", "debt", "totalSpent"}},
    {"suppliers", "supplierID", {"supplier", "mobile"}},
    {"employees", "employeeID", {"employee", "email"}},
    {"invoices", "invoiceID", {"amount", "totalPaid", "balanceLeft"}},
    {"purchases", "purchaseID", {"genID", "amountPaid", "due"}},
    {"purchase_products", "ppID", {"productID", "quantity"}},
    {"products", "productID", {"productName", "sellingPrice", "itemsLeft"}},
};
// Money and counts: "5", "5.0" and 5 are the same value.
const QStringList kNumbers{"debt",       "totalSpent", "amount",   "totalPaid",    "balanceLeft",
                           "amountPaid", "due",        "quantity", "sellingPrice", "itemsLeft"};

// A sale's lines as invoice, product and quantity.
QStringList saleLines(const QList<QVariantMap> &lines)
{
    QStringList out;
    for (const QVariantMap &row : lines)
        out.append(row.value("invoiceID").toString() + " " + row.value("productID").toString() +
                   " x" + row.value("itemsSelected").toString());
    out.sort();
    return out;
}

// What the lines move of the product, on one side.
qint64 moved(const QList<QVariantMap> &lines, const QString &productID, const char *quantity)
{
    qint64 sum = 0;
    for (const QVariantMap &line : lines) {
        if (line.value("productID").toString() == productID)
            sum += qint64(line.value(QLatin1String(quantity)).toString().toDouble());
    }
    return sum;
}

} // namespace

class TestKillConverges : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

    // The request that marks the moment: the first write to `m_path` (any
    // path when "-"), or the m_nth write of all.
    QString m_path;
    int m_nth = 1;
    int m_posts = 0;
    Moment m_moment = Moment::NotKilled;
    bool m_struck = false;
    // Set by the double's hook, carried out once the request is held.
    bool m_killDue = false;
    bool m_quitDue = false;
    QProcess *m_child = nullptr;
    // Faults of the requests that do not mark the moment.
    std::function<Fault(const ServiceDouble::Request &)> m_otherwise;

    Fault strike(const ServiceDouble::Request &r)
    {
        if (r.method != "POST")
            return Fault::None;
        ++m_posts;
        const bool marks = m_path == "-" ? m_posts == m_nth : r.path == m_path;
        if (m_struck || !marks || m_moment == Moment::NotKilled || m_moment == Moment::Answered)
            return m_otherwise ? m_otherwise(r) : Fault::None;
        m_struck = true;
        switch (m_moment) {
        case Moment::BeforeTaken:
            m_child->kill(); // SIGKILL: the child is gone before the service takes it
            return Fault::Dropped;
        case Moment::TakenUnanswered:
            m_killDue = true;
            return Fault::TakenAnswerHeld;
        default:
            m_quitDue = true;
            return Fault::TakenAnswerHeld;
        }
    }

    // Runs the child with the arguments until it ends, stopping it at the
    // moment; false when it did not end.
    bool runChild(QStringList args)
    {
        if (m_moment == Moment::Answered)
            args << "--answered" << QString::number(m_path == "-" ? m_nth : 1) << m_path;
        DBHelper::closeForTesting(); // the child writes the file meanwhile
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTRO_CHILD_APP", QCoreApplication::applicationName());
        env.insert("VANTRO_SERVICE_URL", m_service->baseUrl());
        env.insert("VANTRO_KILL_STEPS", stepsPath());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        m_child = &child;
        m_struck = false;
        m_killDue = m_quitDue = false;
        m_posts = 0;
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(kChildArg)} + args);
        if (!child.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(40000);
        while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            if (m_killDue) {
                m_killDue = false;
                child.kill();
            }
            if (m_quitDue) {
                m_quitDue = false;
                child.write("quit\n");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            10);
        }
        const bool ended = child.state() == QProcess::NotRunning;
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        m_child = nullptr;
        m_lastExit = child.exitStatus() == QProcess::CrashExit
                         ? QStringLiteral("killed")
                         : QStringLiteral("exit %1").arg(child.exitCode());
        m_service->releaseHeld(); // their client is gone
        return ended;
    }
    QString m_lastExit;
    static QString stepsPath() { return vantro_test::homePath() + "/steps.txt"; }

    // Healthy passes, here, until nothing is queued (a few at most).
    void heal()
    {
        m_service->faultFor = nullptr;
        DBHelper::closeForTesting();
        for (int n = 0; n < 6 && !vantro_test::queuedEntries().isEmpty(); ++n)
            await(func_helper::syncData(kStore), 30000);
    }

    // Every record the same on both sides, nothing queued, and each count
    // its start less what was sold plus what was bought, on each side.
    // `restored`: restores of invoices and customers ran, each putting back
    // a file made a moment before while a pass was out. The invoices still
    // agree and no payment is left kept, but a customers restore puts back
    // totals from before the payments made since (on both sides, through
    // the queue): the device holds no customer the service lacks, and their
    // debts are not checked.
    void verifyConverged(const QString &what, bool restored = false)
    {
        QStringList differences;
        const QStringList queued = vantro_test::queuedEntries();
        if (!queued.isEmpty())
            differences.append("still queued: " + queued.join(", "));
        if (!rows("SELECT * FROM listed_payments").isEmpty())
            differences.append("a payment is still kept");
        for (const vantro_test::ComparedKind &kind : kCompared) {
            const QList<QVariantMap> local =
                rows("SELECT * FROM " + kind.table + " WHERE storeID = ?", {kStore});
            const bool restoredCustomers = restored && kind.table == "customers";
            QList<QVariantMap> served = m_service->records[kind.table].values();
            QSet<QString> onDevice;
            for (const QVariantMap &row : local)
                onDevice.insert(row.value(kind.key).toString());
            if (restoredCustomers) {
                // Which of them the service holds, not how they stand.
                for (const QString &id : std::as_const(onDevice)) {
                    if (!m_service->records[kind.table].contains(id))
                        differences.append(kind.table + ": " + id + " on the device only");
                }
                continue;
            }
            const QStringList kept = vantro_test::describedRecords(local, kind, kNumbers);
            if (kind.table == "invoices") // those the device only lists
                served.removeIf([&onDevice](const QVariantMap &row) {
                    const QString id = row.value("invoiceID").toString();
                    return id == kListedInvoice && !onDevice.contains(id);
                });
            const QStringList held = vantro_test::describedRecords(served, kind, kNumbers);
            if (held != kept)
                differences.append(kind.table + ": service [" + held.join(", ") + "]; device [" +
                                   kept.join(", ") + "]");
        }
        const QList<QVariantMap> deviceLines = rows("SELECT * FROM invoice_products");
        const QList<QVariantMap> serviceLines = m_service->records["invoice_products"].values();
        if (saleLines(serviceLines) != saleLines(deviceLines))
            differences.append("sale lines: service [" + saleLines(serviceLines).join(", ") +
                               "]; device [" + saleLines(deviceLines).join(", ") + "]");
        const QList<QVariantMap> deviceBought = rows("SELECT * FROM purchase_products");
        const QList<QVariantMap> serviceBought = m_service->records["purchase_products"].values();
        for (const QString &id : kProducts) {
            const qint64 device =
                qint64(vantro_test::localProduct(id).value("itemsLeft").toString().toDouble());
            const qint64 service = qint64(
                m_service->records["products"].value(id).value("itemsLeft").toString().toDouble());
            const qint64 deviceExpected = kStart - moved(deviceLines, id, "itemsSelected") +
                                          moved(deviceBought, id, "quantity");
            const qint64 serviceExpected = kStart - moved(serviceLines, id, "itemsSelected") +
                                           moved(serviceBought, id, "quantity");
            if (device != deviceExpected || service != serviceExpected)
                differences.append(QStringLiteral("%1: device %2 (its moves: %3), service %4 "
                                                  "(its moves: %5)")
                                       .arg(id)
                                       .arg(device)
                                       .arg(deviceExpected)
                                       .arg(service)
                                       .arg(serviceExpected));
        }
        // Each customer owes what its invoices have left to pay, on the
        // service (where every invoice is) and so on the device, whose
        // customers are the same: no payment or sale counted on one side only.
        for (const QVariantMap &customer : m_service->records["customers"]) {
            if (restored)
                break;
            const QString id = customer.value("customerID").toString();
            Money owed;
            for (const QVariantMap &invoice : m_service->records["invoices"]) {
                if (invoice.value("customerID").toString() == id)
                    owed += Money::parse(invoice.value("balanceLeft"));
            }
            if (Money::parse(customer.value("debt")) != owed)
                differences.append(QStringLiteral("customer %1 owes %2 on the service, its "
                                                  "invoices %3")
                                       .arg(id, customer.value("debt").toString(), owed.text()));
        }
        QVERIFY2(differences.isEmpty(), qPrintable(what + " (child: " + m_lastExit + ")\n    " +
                                                   differences.join("\n    ")));
    }

    // Both sides hold the store's records of each kind, agreeing: a
    // customer owing 5 on its part-paid sale I0 of one P1 and 6 on I9 (held
    // by the service only), a supplier with its purchase g-0 of two P2, a
    // category and a unit.
    // Seeded once; each case starts from a copy of the file and of the
    // double's records.
    void seedBothSides()
    {
        m_service = vantro_test::startService(this, kStore);
        m_service->records["stores"].insert(kStore, {{"storeID", kStore}, {"storeName", "Corner"}});
        vantro_test::seedCategory(m_service, "c1", "Food");
        vantro_test::seedUnit(m_service, "U0", "Box");
        const QHash<QString, qint64> left{{"P1", kStart - 1}, {"P2", kStart + 2}, {"P3", kStart}};
        for (const QString &id : kProducts)
            vantro_test::seedProduct(
                m_service, vantro_test::productRow(id, "c1", "Name " + id, left.value(id), "10"));
        QVariantMap customer = vantro_test::customerRow("C0", kStore, "Ada");
        customer.insert("debt", "11"); // I0's 5 and I9's 6
        vantro_test::seedServiceCustomers(*m_service, {customer});
        vantro_test::seedLocalCustomers({customer});
        vantro_test::seedSuppliers(m_service, {vantro_test::supplierRow("S0", "Acme")});
        vantro_test::seedPurchases(m_service,
                                   {vantro_test::purchaseRow("0", "S0", "12", "12", "0")},
                                   {vantro_test::purchaseLine("L0", "g-0", "P2", "2", "6", "0")});
        const QVariantMap invoice{
            {"invoiceID", "I0"},          {"storeID", kStore},        {"employeeID", kEmployee},
            {"genInvoiceID", "G-0"},      {"amount", "10"},           {"totalPaid", "5"},
            {"balanceLeft", "5"},         {"customerID", "C0"},       {"customerName", "Ada"},
            {"dateRecord", "2024-05-01"}, {"createdAt", "2024-05-01"}};
        const QVariantMap line{{"invoiceProductID", "X0"}, {"invoiceID", "I0"},
                               {"storeID", kStore},        {"productID", "P1"},
                               {"productName", "Name P1"}, {"sellingPrice", "10"},
                               {"costPrice", "6"},         {"tax", "0"},
                               {"categoryID", "c1"},       {"genInvoiceID", "G-0"},
                               {"itemsSelected", "1"},     {"dateRecord", "2024-05-01"}};
        await(DBHelper::insert("invoices", invoice));
        await(DBHelper::insert("invoice_products", line));
        m_service->records["invoices"].insert("I0", invoice);
        m_service->records["invoice_products"].insert("X0", line);
        QVariantMap listed = invoice;
        listed.insert("invoiceID", kListedInvoice);
        listed.insert("genInvoiceID", "G-9");
        listed.insert("totalPaid", "4");
        listed.insert("balanceLeft", "6");
        listed.insert("_order", 1);
        m_service->records["invoices"].insert(kListedInvoice, listed);
        m_seeded = m_service->records;
        DBHelper::closeForTesting();
        copyDatabase(DBHelper::databasePath(), seededPath());
    }
    QMap<QString, QMap<QString, QVariantMap>> m_seeded;
    static QString seededPath() { return vantro_test::homePath() + "/seeded.db"; }
    static void copyDatabase(const QString &from, const QString &to)
    {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(to + suffix);
            if (QFile::exists(from + suffix))
                QVERIFY(QFile::copy(from + suffix, to + suffix));
        }
    }

    // The path of the write that marks the moment of a chosen write.
    static QString pathOf(const QString &kind)
    {
        static const QHash<QString, QString> paths{{"sale", "add"},
                                                   {"sale's stock", "update_product"},
                                                   {"payment", "update"},
                                                   {"listed payment", "update"},
                                                   {"sale deletion", "invoice/delete"},
                                                   {"purchase", "purchase/add"},
                                                   {"purchase deletion", "delete_store_purchase"},
                                                   {"product edit", "update_product"},
                                                   {"customer add", "add_customer"},
                                                   {"customer edit", "update_customer"},
                                                   {"supplier add", "add_supplier"},
                                                   {"supplier edit", "update_supplier"},
                                                   {"category add", "add_category"},
                                                   {"unit add", "add_unit"},
                                                   {"employee add", "employee/add"}};
        return paths.value(kind);
    }

    // One row per seed: VANTRO_KILL_SEEDS="5 9" runs those instead (a
    // failure's seed is in its row's name), VANTRO_KILL_SEED_COUNT=50 the
    // seeds 1 to 50.
    static QList<quint32> seeds()
    {
        QList<quint32> chosen{1u, 2u, 3u, 4u};
        if (const int count = qEnvironmentVariableIntValue("VANTRO_KILL_SEED_COUNT"); count > 0) {
            chosen.clear();
            for (int seed = 1; seed <= count; ++seed)
                chosen.append(quint32(seed));
        }
        const QStringList asked =
            qEnvironmentVariable("VANTRO_KILL_SEEDS").split(' ', Qt::SkipEmptyParts);
        if (!asked.isEmpty()) {
            chosen.clear();
            for (const QString &seed : asked)
                chosen.append(seed.toUInt());
        }
        return chosen;
    }

private slots:
    void initTestCase() { seedBothSides(); }
    void init()
    {
        DBHelper::closeForTesting();
        copyDatabase(seededPath(), DBHelper::databasePath());
        m_service->records = m_seeded;
        m_service->clearLog();
        m_service->faultFor = nullptr;
        m_otherwise = nullptr;
    }
    void cleanupTestCase()
    {
        delete m_service;
        m_service = nullptr;
    }

    // A chosen write of each kind, stopped at each moment of its request:
    // live, or replayed by a pass after the service was busy.
    void aWriteStoppedAtAnyMomentConverges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("moment");
        QTest::addColumn<bool>("replayed");
        // Unstopped, every kind in turn: what the others are measured by.
        QTest::newRow("every kind, not killed") << "every kind" << 0 << false;
        for (const QString &kind : kKinds) {
            for (int moment = 1; moment <= int(Moment::Quit); ++moment)
                QTest::addRow("%s, %s", qPrintable(kind), kMomentNames[moment])
                    << kind << moment << false;
            for (const Moment moment : {Moment::TakenUnanswered, Moment::Answered})
                QTest::addRow("%s, mid-pass, %s", qPrintable(kind), kMomentNames[int(moment)])
                    << kind << int(moment) << true;
        }
    }
    void aWriteStoppedAtAnyMomentConverges()
    {
        QFETCH(QString, kind);
        QFETCH(int, moment);
        QFETCH(bool, replayed);

        m_service->faultFor = [this](const ServiceDouble::Request &r) { return strike(r); };
        m_path = pathOf(kind);
        if (replayed) {
            // Busy while the write is made: it waits in the queue.
            m_moment = Moment::NotKilled;
            m_otherwise = [](const ServiceDouble::Request &) { return Fault::Busy503; };
            QVERIFY(runChild({"write", kind}));
            m_otherwise = nullptr;
        }
        m_moment = Moment(moment);
        QVERIFY2(runChild(replayed ? QStringList{"pass"} : QStringList{"write", kind}),
                 "the child did not end");
        if (m_moment != Moment::NotKilled && !m_struck && m_moment != Moment::Answered)
            qInfo().noquote() << QTest::currentDataTag() << ": no write to" << m_path;
        heal();
        verifyConverged(QString::fromLatin1(QTest::currentDataTag()));
    }

    // Random writes of every kind in three children in turn, the service
    // failing a third of the writes; each child is stopped at a random write
    // at a random moment (a pass runs after every fourth write: some land
    // in it).
    // With restores: payments, listed payments and customer changes, and
    // restores of invoices or customers while a pass is out.
    void randomWritesStoppedAtRandomConverge_data()
    {
        // CTest runs this one as a test of its own, beside the rest.
        if (qEnvironmentVariableIsSet("VANTRO_KILL_WITHOUT_RANDOM"))
            QSKIP("run as core/test_kill_random");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("restores");
        for (const quint32 seed : seeds()) {
            QTest::addRow("seed %u", seed) << seed << false;
            QTest::addRow("seed %u, restores", seed) << seed << true;
        }
    }
    void randomWritesStoppedAtRandomConverge()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, restores);
        QRandomGenerator random(seed);
        QStringList story;
        QFile::remove(stepsPath());
        for (int round = 0; round < 3; ++round) {
            m_service->faultFor = [this](const ServiceDouble::Request &r) { return strike(r); };
            const quint32 salt = seed * 131u + quint32(round);
            int request = 0;
            m_otherwise = [salt, &request](const ServiceDouble::Request &) {
                const quint32 draw = qHash(++request, salt) % 12;
                return draw >= 4 ? Fault::None : Fault(int(draw) + 1);
            };
            m_path = "-";
            m_nth = 1 + int(random.bounded(24u));
            m_moment = Moment(1 + int(random.bounded(4u)));
            QStringList args{"random", QString::number(seed), QString::number(round)};
            if (restores)
                args.append("restores");
            QVERIFY2(runChild(args), "the child did not end");
            // A child that made fewer writes ended by itself ("exit 0").
            QFile steps(stepsPath());
            steps.open(QIODevice::ReadOnly);
            story.append(QStringLiteral("round %1: write %2, %3, %4; steps: %5")
                             .arg(round)
                             .arg(m_nth)
                             .arg(kMomentNames[int(m_moment)], m_lastExit,
                                  QString::fromUtf8(steps.readAll())));
            steps.remove();
        }
        m_otherwise = nullptr;
        heal();
        m_lastExit = story.join("\n    ");
        verifyConverged(QString::fromLatin1(QTest::currentDataTag()), restores);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kChildArg) == 0) {
        QCoreApplication app(argc, argv);
        vantro_test::prepareChildApplication("VANTRO_CHILD_APP");
        return childMain(app.arguments().mid(2));
    }
    vantro_test::prepareEnvironment("TestKillConverges");
    QApplication app(argc, argv);
    vantro_test::prepareApplication("TestKillConverges");
    TestKillConverges tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_kill_converges.moc"
