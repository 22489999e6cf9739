#include "await.h"
#include "earlier_file.h"
#include "product_fixture.h"
#include "purchase_fixture.h"
#include "record_compare.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "controllers/invoice_provider.h"
#include "controllers/product_provider.h"
#include "controllers/purchase_provider.h"
#include "helper/db_helper.h"
#include "helper/fire_and_forget.h"
#include "helper/func_helper.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/employee_model.h"
#include "models/invoice_model.h"
#include "models/login_model.h"
#include "models/product_model.h"
#include "models/purchase_model.h"
#include "models/supplier_model.h"
#include "models/unit_model.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <functional>

using vantro_test::await;
using Fault = ServiceDouble::Fault;

namespace {

// The record a write names (a purchase names its supplier's invoice too).
QString recordOf(const ServiceDouble::Request &r)
{
    for (const char *id : {"purchaseID", "invoiceID", "genID", "productID", "customerID",
                           "supplierID", "unitID", "categoryID"}) {
        const QString value = r.form.value(QLatin1String(id)).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

const QString kStore = QStringLiteral("store-1"); // the product fixture's store
const QString kEmployee = QStringLiteral("employee-1");
const QStringList kProducts{"P1", "P2", "P3", "P4"};

QString number(const QVariant &value)
{
    return vantro_test::numberText(value);
}

using Compared = vantro_test::ComparedKind;
const QList<Compared> kCompared{
    {"categories", "categoryID", {"category"}},
    {"units", "unitID", {"unit"}},
    {"customers", "customerID", {"name", "debt", "totalSpent"}},
    {"suppliers", "supplierID", {"supplier", "mobile"}},
    {"invoices", "invoiceID", {"amount", "totalPaid", "balanceLeft"}},
    {"purchases", "purchaseID", {"amountPaid", "due"}},
    {"purchase_products", "ppID", {"quantity"}},
    {"products", "productID", {"itemsLeft"}},
};
// Money and counts: "5", "5.0" and 5 are the same value.
const QStringList kNumbers{"debt",       "totalSpent", "amount",   "totalPaid", "balanceLeft",
                           "amountPaid", "due",        "quantity", "itemsLeft"};

QStringList described(const QList<QVariantMap> &rows, const Compared &kind)
{
    return vantro_test::describedRecords(rows, kind, kNumbers);
}

// A sale's lines carry identifiers of their own on each side: they are
// compared as invoice, product and quantity.
QStringList saleLines(const QList<QVariantMap> &rows, const QString &quantityKey)
{
    QStringList out;
    for (const QVariantMap &row : rows)
        out.append(row.value("invoiceID").toString() + " " + row.value("productID").toString() +
                   " x" + row.value(quantityKey).toString());
    out.sort();
    return out;
}

// Makes the service fail the writes named, each once, with its fault.
struct ScriptedFaults
{
    QList<QPair<QString, Fault>> pending; // (path, fault), in the order they apply
    Fault take(const ServiceDouble::Request &request)
    {
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending[i].first == request.path) {
                const Fault fault = pending[i].second;
                pending.removeAt(i);
                return fault;
            }
        }
        return Fault::None;
    }
};

// An edit of one record of a kind: a product's price, a category's, a
// unit's, a supplier's or a customer's name, a payment of a sale.
struct Edit
{
    QString kind;
    QString id;
    ProductSchema product;
    InvoicePtr invoice;
    SupplierSchema supplier;
    CustomerSchema customer;
    EmployeeSchema employee;
    QVariantMap purchase; // the purchase's stored header
};
QCoro::Task<> editAndMark(Edit edit, bool *done, QVariantMap *reported = nullptr)
{
    QVariantMap answer;
    try {
        if (edit.kind == "product") {
            answer = co_await ProductModel::updateDB(edit.product, QString());
        } else if (edit.kind == "category") {
            answer = co_await CategoryModel::updateDB(kStore, kEmployee, edit.id, "Green tea",
                                                      std::nullopt, std::nullopt);
        } else if (edit.kind == "unit") {
            const int changed =
                co_await UnitModel::updateDB(kStore, kEmployee, edit.id, "Crate", "", "");
            answer = {{"status", changed != UnitModel::kDeletedHere},
                      {"response", changed == UnitModel::kDeletedHere
                                       ? QString("This unit was deleted on this device")
                                       : QString()}};
        } else if (edit.kind == "supplier") {
            answer = co_await SupplierModel::updateDB(edit.supplier);
        } else if (edit.kind == "customer") {
            answer = co_await CustomerModel::updateDB(edit.customer);
        } else if (edit.kind == "employee") {
            answer = co_await EmployeeModel::updateDB(edit.employee);
        } else if (edit.kind == "purchase") {
            const QVariantMap &p = edit.purchase;
            answer = co_await PurchaseModel::updateDB(
                kStore, kEmployee, p.value("purchaseID").toString(), edit.id,
                p.value("invoiceID").toString(), p.value("total").toString(),
                p.value("due").toString(), "edited", p.value("supplierID").toString(),
                p.value("date").toString(), std::nullopt, std::nullopt);
        } else {
            answer = co_await InvoiceModel::update(edit.invoice, Money::parse("2.5"), nullptr);
        }
    } catch (...) {
    }
    if (reported)
        *reported = answer;
    *done = true;
}

// One write of a kind, made while the service holds its request.
struct HeldWrite
{
    QString kind;
    QString id;
    QString supplierID;
    InvoicePtr invoice;
    ProductSchema product;
};

// Makes the write and marks `done` once it has ended, whatever it answered.
QCoro::Task<> writeAndMark(HeldWrite write, bool *done)
{
    try {
        const QString &kind = write.kind;
        if (kind == "sale") {
            co_await InvoiceModel::insertDB(write.invoice, "G-held", write.id);
        } else if (kind == "later payment") {
            co_await InvoiceModel::update(write.invoice, Money::parse("2.5"), nullptr);
        } else if (kind == "sale deletion") {
            co_await InvoiceModel::deleteDB(kStore, *write.invoice);
        } else if (kind == "purchase") {
            const QList<PurchaseProductSchema> lines{
                vantro_test::purchaseItem("P1", "1000", "2", "6", "5")};
            PurchaseProvider purchases;
            co_await purchases.insert(kStore, kEmployee, write.supplierID, "INV-held", "2024-05-02",
                                      lines, QString(), std::nullopt, "note");
        } else if (kind == "purchase deletion") {
            co_await PurchaseModel::deleteDB(kStore, write.id);
        } else if (kind == "product edit") {
            co_await ProductModel::updateDB(write.product, QString());
        } else if (kind == "customer add") {
            CustomerSchema customer;
            customer.storeID = kStore;
            customer.employeeID = kEmployee;
            customer.name = "Held";
            customer.totalSpent = "0";
            customer.debt = "0";
            co_await CustomerModel::insertDB(customer);
        } else if (kind == "supplier add") {
            SupplierSchema supplier;
            supplier.storeID = kStore;
            supplier.employeeID = kEmployee;
            supplier.supplier = "Held";
            co_await SupplierModel::insertDB(supplier);
        } else if (kind == "category add") {
            co_await CategoryModel::insertDB(kStore, kEmployee, "Held", std::nullopt, std::nullopt);
        } else {
            UnitSchema unit;
            unit.unitID = write.id;
            unit.storeID = kStore;
            unit.employeeID = kEmployee;
            unit.unit = "Held";
            co_await UnitModel::insertDB(unit);
        }
    } catch (...) {
    }
    *done = true;
}

} // namespace

class TestSyncConverges : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;
    ScriptedFaults m_script;

    // Passes with a healthy service until the queue is empty (a pass the
    // writes started may still be under way: the next is asked for until
    // then). No record's write goes out more than twice meanwhile.
    void recover(std::function<Fault(const ServiceDouble::Request &)> healthy = nullptr)
    {
        m_service->faultFor = std::move(healthy);
        const qsizetype before = m_service->requests.size();
        passUntil([] { return vantro_test::queuedEntries().isEmpty(); });
        QHash<QString, int> sends;
        for (qsizetype i = before; i < m_service->requests.size(); ++i) {
            const ServiceDouble::Request &r = m_service->requests.at(i);
            if (r.method == "POST")
                ++sends[r.path + " " + recordOf(r)];
        }
        for (auto it = sends.cbegin(); it != sends.cend(); ++it)
            QVERIFY2(it.value() <= 2,
                     qPrintable(it.key() + QString(" sent %1 times").arg(it.value())));
    }

    // Passes until `done` holds, or 30 s have gone.
    static bool passUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            await(func_helper::syncData(kStore));
            vantro_test::spin(20);
        }
        return done();
    }

    // Every record the same on both sides, none missing, the queue empty.
    void verifyConverged()
    {
        const QStringList queued = vantro_test::queuedEntries();
        QVERIFY2(queued.isEmpty(), qPrintable("still queued: " + queued.join(", ")));
        for (const Compared &kind : kCompared) {
            const QList<QVariantMap> local = await(
                DBHelper::rawQuery("SELECT * FROM " + kind.table + " WHERE storeID = ?", {kStore}));
            const QStringList held = described(m_service->records[kind.table].values(), kind);
            const QStringList kept = described(local, kind);
            QVERIFY2(held == kept, qPrintable(kind.table + ": service " + held.join(", ") +
                                              "; device " + kept.join(", ")));
        }
        QCOMPARE(saleLines(m_service->records["invoice_products"].values(), "itemsSelected"),
                 saleLines(await(DBHelper::rawQuery("SELECT * FROM invoice_products")),
                           "itemsSelected"));
    }

    // Each product's count on both sides is its start less what the stored
    // sales sold plus what the stored purchases bought (a deleted sale or
    // purchase gave its quantity back with its lines): both sides agreeing
    // on a count that lost a move is caught here.
    void verifyStockFromMoves()
    {
        for (const QVariantMap &row : await(DBHelper::rawQuery(
                 "SELECT productID, itemsLeft FROM products WHERE storeID = ?", {kStore}))) {
            const QString id = row.value("productID").toString();
            QVERIFY2(m_starts.contains(id), qPrintable(id));
            const qint64 sold =
                await(DBHelper::rawQuery("SELECT COALESCE(SUM(itemsSelected), 0) AS n FROM "
                                         "invoice_products WHERE productID = ?",
                                         {id}))
                    .first()
                    .value("n")
                    .toLongLong();
            const qint64 bought =
                await(DBHelper::rawQuery("SELECT COALESCE(SUM(quantity), 0) AS n FROM "
                                         "purchase_products WHERE productID = ?",
                                         {id}))
                    .first()
                    .value("n")
                    .toLongLong();
            const QString expected = number(m_starts.value(id) - sold + bought);
            const QString device = number(row.value("itemsLeft"));
            const QString service =
                number(m_service->records["products"].value(id).value("itemsLeft"));
            QVERIFY2(device == expected && service == expected,
                     qPrintable(QString("%1: device %2, service %3, from its moves %4 (start %5, "
                                        "sold %6, bought %7)")
                                    .arg(id, device, service, expected)
                                    .arg(m_starts.value(id))
                                    .arg(sold)
                                    .arg(bought)));
        }
    }
    // Each product's count before any sale or purchase.
    QHash<QString, qint64> m_starts;

    // Waits until the pass a write may have started has ended: the random
    // writes then meet the service in the same order on every run.
    // While passes overlap the writes, as the home page runs them, nothing
    // waits.
    void settle()
    {
        if (!m_overlap)
            QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
    }
    bool m_overlap = false;

    // Adds sent to the path, accepted or not.
    int sent(const QString &path) const { return int(m_service->requestsTo(path).size()); }

    // --- the writes, through the program's own models and providers ---

    QString addCategory(const QString &name)
    {
        await(CategoryModel::insertDB(kStore, kEmployee, name, std::nullopt, std::nullopt));
        return newest("categories", "categoryID");
    }
    QString addCustomer(const QString &name)
    {
        CustomerSchema customer;
        customer.storeID = kStore;
        customer.employeeID = kEmployee;
        customer.name = name;
        customer.mobile = "0801";
        customer.totalSpent = "0";
        customer.debt = "0";
        await(CustomerModel::insertDB(customer));
        return newest("customers", "customerID");
    }
    QString addSupplier(const QString &name)
    {
        SupplierSchema supplier;
        supplier.storeID = kStore;
        supplier.employeeID = kEmployee;
        supplier.supplier = name;
        supplier.mobile = "0802";
        await(SupplierModel::insertDB(supplier));
        return newest("suppliers", "supplierID");
    }
    QString addUnit(const QString &name)
    {
        UnitSchema unit;
        unit.unitID = QStringLiteral("unit-%1").arg(++m_units);
        unit.storeID = kStore;
        unit.employeeID = kEmployee;
        unit.unit = name;
        unit.createdAt = func_helper::nowText();
        await(UnitModel::insertDB(unit));
        return *unit.unitID;
    }
    int m_units = 0;

    // The device's row of a record; empty when it holds none.
    QVariantMap localRow(const QString &table, const QString &key, const QString &id)
    {
        return await(DBHelper::rawQuery("SELECT * FROM " + table + " WHERE " + key + " = ?", {id}))
            .value(0);
    }
    QString newest(const QString &table, const QString &key)
    {
        return await(DBHelper::rawQuery("SELECT " + key + " FROM " + table +
                                        " ORDER BY rowid DESC LIMIT 1"))
            .first()
            .value(key)
            .toString();
    }

    // A sale of the products (one of each), part paid when `paid` is less
    // than the amount, then the stock written back as the till does; with
    // `writeBack` false its lines wait in m_unwritten for the test to write.
    QString sell(const QStringList &productIDs, double paid, const QString &customerID = {},
                 bool writeBack = true)
    {
        auto invoice = std::make_shared<InvoiceSchema>();
        invoice->storeID = kStore;
        invoice->employeeID = kEmployee;
        ProductList lines;
        for (const QString &id : productIDs) {
            ProductSchema line;
            line.productID = id;
            line.storeID = kStore;
            line.productName = "Name " + id;
            line.categoryID = "c1";
            line.sellingPrice = "10";
            line.costPrice = "6";
            line.tax = "0";
            line.itemsSelected = "1";
            invoice->products.append(line);
            lines.append(std::make_shared<ProductSchema>(line));
        }
        invoice->amount = Money::fromInt(10) * productIDs.size();
        invoice->totalPaid = Money::parse(paid);
        invoice->balanceLeft = invoice->amount->money() - Money::parse(paid);
        if (!customerID.isEmpty()) {
            const auto rows = await(
                DBHelper::rawQuery("SELECT * FROM customers WHERE customerID = ?", {customerID}));
            CustomerSchema customer = CustomerSchema::fromMap(rows.first());
            invoice->customer = customer;
        }
        InvoiceProvider invoices;
        await(invoices.insert(invoice));
        settle();
        if (writeBack) {
            ProductProvider products;
            await(products.writeBackLines(lines));
        } else {
            m_unwritten = lines;
        }
        return newest("invoices", "invoiceID");
    }
    ProductList m_unwritten;
    int m_writingBack = 0; // write-backs under way that the writes did not wait for
    static QCoro::Task<> writeBackAndCount(ProductList lines, int *underWay)
    {
        ProductProvider products;
        try {
            co_await products.writeBackLines(lines);
        } catch (...) {
        }
        --*underWay;
    }
    static QCoro::Task<> writeBackAndMark(ProductList lines, bool *done)
    {
        ProductProvider products;
        try {
            co_await products.writeBackLines(lines);
        } catch (...) {
        }
        *done = true;
    }
    // A write of P1 that does not mean to set its stock, started and not
    // waited for: the till's write-back of the sale left unwritten, or a
    // price edit to 12. `written` once it has ended.
    void startProductWrite(const QString &write, bool *written)
    {
        if (write == "write-back") {
            fireAndForget(writeBackAndMark(m_unwritten, written), "write-back");
            return;
        }
        Edit edit;
        edit.kind = "product";
        edit.id = "P1";
        edit.product = ProductSchema::fromMap(vantro_test::localProduct("P1"));
        edit.product.sellingPrice = "12";
        fireAndForget(editAndMark(edit, written), "price edit");
    }
    InvoicePtr storedInvoice(const QString &invoiceID)
    {
        const auto map = await(InvoiceModel::selectLocal(invoiceID));
        return map ? InvoiceProvider::setInvoice({*map}).first() : nullptr;
    }
    void pay(const QString &invoiceID, double amount)
    {
        const InvoicePtr invoice = storedInvoice(invoiceID);
        await(InvoiceModel::update(invoice, Money::parse(amount), nullptr));
    }
    void deleteSale(const QString &invoiceID)
    {
        const InvoicePtr invoice = storedInvoice(invoiceID);
        await(InvoiceModel::deleteDB(kStore, *invoice));
    }
    // A purchase of two of each product; its genID.
    QString buy(const QString &supplierID, const QStringList &productIDs)
    {
        QList<PurchaseProductSchema> lines;
        for (const QString &id : productIDs) {
            const QString left = vantro_test::localProduct(id).value("itemsLeft").toString();
            lines.append(vantro_test::purchaseItem(id, left, "2", "6", "5"));
        }
        PurchaseProvider purchases;
        await(purchases.insert(kStore, kEmployee, supplierID, "INV-" + supplierID.left(8),
                               "2024-05-02", lines, QString(), std::nullopt, "note"));
        return newest("purchases", "genID");
    }
    void editPrice(const QString &productID, const QString &price)
    {
        ProductSchema product = ProductSchema::fromMap(vantro_test::localProduct(productID));
        product.sellingPrice = price;
        await(ProductModel::updateDB(product, QString()));
    }
    // The purchase's header saved again with another note.
    void editPurchaseNote(const QString &genID, const QString &supplierID)
    {
        const QVariantMap header =
            await(DBHelper::rawQuery("SELECT * FROM purchases WHERE genID = ?", {genID})).first();
        QVERIFY(await(PurchaseModel::updateDB(
                          kStore, kEmployee, header.value("purchaseID").toString(), genID,
                          header.value("invoiceID").toString(), header.value("total").toString(),
                          header.value("due").toString(), "edited", supplierID,
                          header.value("date").toString(), std::nullopt, std::nullopt))
                    .value("status")
                    .toBool());
    }
    void deletePurchase(const QString &genID)
    {
        PurchaseProvider purchases;
        await(purchases.delete_(kStore, genID));
    }
    void addProduct(const QString &productID)
    {
        await(ProductModel::insertDB(ProductSchema::fromMap(
            vantro_test::productRow(productID, "c1", "Name " + productID, 5, "10"))));
        m_starts.insert(productID, 5);
    }

    // A file of version 5 whose queue holds P1's change ahead of the stock
    // move that changed it, the device's count holding the move: a purchase
    // of two (its own entry, or its lines' entry with the product's change
    // behind it) or a sale's deletion of one.
    void openEarlierFile(const QString &story)
    {
        const auto queued = [](const QString &table, const QString &id, const QString &action) {
            return vantro_test::queueRow(table, id, action, kStore);
        };
        const QString product = queued("products", "P1", "update");
        QStringList statements;
        qint64 stock = 1002;
        if (story == "before sale deletion") {
            stock = 1001;
            m_service->records["invoices"].insert(
                "I1", {{"invoiceID", "I1"}, {"storeID", kStore}, {"amount", "10"}});
            m_service->records["invoice_products"].insert("X1", {{"invoiceProductID", "X1"},
                                                                 {"invoiceID", "I1"},
                                                                 {"storeID", kStore},
                                                                 {"productID", "P1"},
                                                                 {"itemsSelected", "1"}});
            statements = {product, queued("invoices", "I1", "delete")};
        } else {
            statements = {
                "INSERT INTO purchases (purchaseID, genID, storeID, invoiceID, amountPaid, due, "
                "total) VALUES ('PU1', 'G1', '" +
                    kStore + "', 'INV-1', '12', '0', '12')",
                "INSERT INTO purchase_products (ppID, genID, storeID, productID, quantity, "
                "costPrice, sellingPrice, tax) VALUES ('L1', 'G1', '" +
                    kStore + "', 'P1', '2', '6', '12', '0')"};
            if (story == "before purchase") {
                statements += {product, queued("purchases", "PU1", "insert")};
            } else {
                statements += {queued("purchase_products", "PU1", "insert"), product};
                m_script.pending = {{"purchase/add", Fault::Busy503}};
            }
        }
        vantro_test::writeEarlierFile(5, statements);
        await(LoginModel::insertDB("store", kStore, m_service->issueToken(kStore)));
        for (const QString &id : kProducts)
            vantro_test::seedProduct(nullptr, vantro_test::productRow(id, "c1", "Name " + id,
                                                                      id == "P1" ? stock : 1000,
                                                                      id == "P1" ? "12" : "10"));
    }

private slots:
    void init()
    {
        m_service = vantro_test::startService(this, kStore);
        m_script = {};
        m_units = 0;
        m_overlap = false;
        m_writingBack = 0;
        m_service->faultFor = [this](const ServiceDouble::Request &r) { return m_script.take(r); };
        m_starts.clear();
        for (const QString &id : kProducts) {
            vantro_test::seedProduct(m_service,
                                     vantro_test::productRow(id, "c1", "Name " + id, 1000, "10"));
            m_starts.insert(id, 1000);
        }
    }
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
    }

    // A write the service took whose answer was lost, then further changes
    // while the service stays flaky: once it recovers, both sides hold the
    // same records, each stored once.
    void aWriteWhoseAnswerWasLostConverges_data()
    {
        QTest::addColumn<QString>("story");
        for (const char *kind : {"category", "unit", "customer", "supplier", "sale", "purchase"}) {
            QTest::addRow("%s add, answer cut off", kind) << QString(kind) + " cut off";
            QTest::addRow("%s add, no answer", kind) << QString(kind) + " unanswered";
        }
        QTest::newRow("customer add lost, then a part-paid sale") << "customer then sale";
        QTest::newRow("sale add cut off, then its deletion 503") << "sale then delete";
        QTest::newRow("purchase add cut off, then its deletion 503") << "purchase then delete";
        QTest::newRow("category add cut off, then its deletion unanswered")
            << "category then delete";
        QTest::newRow("customer add 503, then its deletion 503") << "never held";
        QTest::newRow("purchase add 503, then its header edited") << "purchase then edit";
    }
    void aWriteWhoseAnswerWasLostConverges()
    {
        QFETCH(QString, story);
        const Fault lost =
            story.endsWith("unanswered") ? Fault::TakenUnanswered : Fault::TakenCutOff;
        const QString kind = story.section(' ', 0, 0);
        const QHash<QString, QString> addPath{
            {"category", "add_category"}, {"unit", "add_unit"}, {"customer", "add_customer"},
            {"supplier", "add_supplier"}, {"sale", "add"},      {"purchase", "purchase/add"}};
        if (story == "customer then sale") {
            m_script.pending = {{"add_customer", Fault::TakenCutOff}};
            const QString customerID = addCustomer("Ada");
            sell({"P1", "P2"}, 5, customerID);
        } else if (story == "sale then delete") {
            m_script.pending = {{"add", Fault::TakenCutOff}, {"invoice/delete", Fault::Busy503}};
            deleteSale(sell({"P1"}, 10));
        } else if (story == "purchase then delete") {
            const QString supplierID = addSupplier("Acme");
            m_script.pending = {{"purchase/add", Fault::TakenCutOff},
                                {"delete_store_purchase", Fault::Busy503}};
            deletePurchase(buy(supplierID, {"P1", "P2"}));
        } else if (story == "category then delete") {
            m_script.pending = {{"add_category", Fault::TakenCutOff},
                                {"delete_category", Fault::TakenUnanswered}};
            await(CategoryModel::deleteDB(kStore, addCategory("Drinks")));
        } else if (story == "purchase then edit") {
            // The edit's entry replaces the add's, behind the stock queued
            // after the add: the stock must still go after the purchase.
            const QString supplierID = addSupplier("Acme");
            m_script.pending = {{"purchase/add", Fault::Busy503}};
            const QString genID = buy(supplierID, {"P2"});
            editPurchaseNote(genID, supplierID);
        } else if (story == "never held") {
            m_script.pending = {{"add_customer", Fault::Busy503},
                                {"delete_customer", Fault::Busy503}};
            await(CustomerModel::deleteDB(kStore, addCustomer("Bo")));
        } else {
            m_script.pending = {{addPath.value(kind), lost}};
            if (kind == "category")
                addCategory("Drinks");
            else if (kind == "unit")
                addUnit("Box");
            else if (kind == "customer")
                addCustomer("Ada");
            else if (kind == "supplier")
                addSupplier("Acme");
            else if (kind == "sale")
                sell({"P1", "P3"}, 20);
            else
                buy(addSupplier("Acme"), {"P2"});
        }
        QVERIFY(m_script.pending.isEmpty());
        const int addsBefore = sent(addPath.value(kind, "none"));
        recover();
        verifyConverged();
        // The add went again at most once: a replay that the service answers
        // as already held is delivered, not repeated.
        if (addPath.contains(kind))
            QVERIFY2(sent(addPath.value(kind)) - addsBefore <= 1,
                     qPrintable(QString::number(sent(addPath.value(kind)) - addsBefore)));
    }

    // A replayed add turns into an update only when the service answers that
    // it holds the record already, and an update into an add only when it
    // answers that it does not hold it, in its words for that kind. A busy
    // page, a refused field or another kind's words leave the entry queued
    // as it is; a delete refused in another kind's words is not delivered.
    void onlyTheRecordsOwnAnswerSwitchesTheWrite_data()
    {
        QTest::addColumn<QString>("kind");   // "category" (multipart) or "unit" (form)
        QTest::addColumn<QString>("action"); // the queued change
        QTest::addColumn<QString>("answer"); // "503" or the service's refusal
        QTest::newRow("category add 503") << "category"
                                          << "insert"
                                          << "503";
        QTest::newRow("category add, a field refused") << "category"
                                                       << "insert"
                                                       << "Bad request";
        QTest::newRow("category add, another kind held") << "category"
                                                         << "insert"
                                                         << "Product already exists";
        QTest::newRow("category update 503") << "category"
                                             << "update"
                                             << "503";
        QTest::newRow("category update, another kind missing") << "category"
                                                               << "update"
                                                               << "Unit not found";
        QTest::newRow("category delete, another kind missing") << "category"
                                                               << "delete"
                                                               << "Store not found";
        QTest::newRow("unit add, another kind held") << "unit"
                                                     << "insert"
                                                     << "Category already exists";
        QTest::newRow("unit update 503") << "unit"
                                         << "update"
                                         << "503";
        QTest::newRow("unit delete, another kind missing") << "unit"
                                                           << "delete"
                                                           << "Store not found";
    }
    void onlyTheRecordsOwnAnswerSwitchesTheWrite()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        const bool category = kind == "category";
        const QString add = category ? "add_category" : "add_unit";
        const QString update = category ? "update_category" : "update_unit";
        const QString remove = category ? "delete_category" : "delete_unit";
        const QString refused = action == "insert" ? add : action == "update" ? update : remove;
        // The other write of the pair, which must not go.
        const QString other = action == "insert" ? update : action == "update" ? add : QString();

        // The record on both sides first, except for a queued add.
        const auto answerWith = [&] {
            if (answer == "503")
                m_service->faultFor = [refused](const ServiceDouble::Request &r) {
                    return r.path == refused ? Fault::Busy503 : Fault::None;
                };
            else
                m_service->records["refusals"][refused] = QVariantMap{{"message", answer}};
        };
        if (action == "insert")
            answerWith();
        const QString id = category ? addCategory("Tea") : addUnit("Box");
        if (action != "insert") {
            answerWith();
            if (action == "update" && category)
                await(CategoryModel::updateDB(kStore, kEmployee, id, "Green tea", std::nullopt,
                                              std::nullopt));
            else if (action == "update")
                await(UnitModel::updateDB(kStore, kEmployee, id, "Crate", "", ""));
            else if (category)
                await(CategoryModel::deleteDB(kStore, id));
            else
                await(UnitModel::deleteDB(kStore, id));
        }
        const QString entry = QStringList{category ? "categories" : "units", id, action}.join('/');
        QCOMPARE(vantro_test::queuedEntries(), QStringList{entry});

        const int othersBefore = other.isEmpty() ? 0 : sent(other);
        const int triesBefore = sent(refused);
        await(func_helper::syncData(kStore));
        QCOMPARE(sent(refused), triesBefore + 1);
        if (!other.isEmpty())
            QCOMPARE(sent(other), othersBefore);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{entry});

        // Once the service takes it, both sides agree.
        m_service->records.remove("refusals");
        recover();
        verifyConverged();
    }

    // A stock move the service refuses every time holds back only the stock
    // queued behind it, however the product or the move change meanwhile;
    // other products' changes arrive. Once the move is taken, the held stock
    // follows it, counted once.
    void aRefusedMoveHoldsOnlyItsOwnStock_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("then");
        QTest::newRow("purchase") << "purchase"
                                  << "";
        QTest::newRow("purchase, then its product edited") << "purchase"
                                                           << "product edited";
        QTest::newRow("purchase, then its product and its header edited") << "purchase"
                                                                          << "header edited";
        QTest::newRow("sale deletion") << "sale deletion"
                                       << "";
        QTest::newRow("sale deletion, then its product edited") << "sale deletion"
                                                                << "product edited";
    }
    void aRefusedMoveHoldsOnlyItsOwnStock()
    {
        QFETCH(QString, move);
        QFETCH(QString, then);
        using Mode = ServiceDouble::Mode;
        QString refused, moveEntry, supplierID, genID;
        if (move == "purchase") {
            supplierID = addSupplier("Acme");
            refused = "purchase"; // its add and its update
            m_service->setMode(Mode::Refuse, refused);
            genID = buy(supplierID, {"P1"});
            moveEntry = "purchases/" + newest("purchases", "purchaseID") + "/insert";
        } else {
            const QString invoiceID = sell({"P1"}, 10);
            refused = "invoice/delete";
            m_service->setMode(Mode::Refuse, refused);
            deleteSale(invoiceID);
            moveEntry = "invoices/" + invoiceID + "/delete";
        }
        QCOMPARE(vantro_test::queuedEntries(), QStringList({moveEntry, "products/P1/update"}));

        // Edits while the service is unreachable: the held product's first,
        // then another product's.
        m_service->setMode(Mode::Busy503);
        if (!then.isEmpty())
            editPrice("P1", "12");
        editPrice("P3", "15");
        if (then == "header edited") {
            // The move's entry now comes after its product's.
            editPurchaseNote(genID, supplierID);
            moveEntry.replace("/insert", "/update");
        }

        // Back, but refusing the move still. The pass that delivers P3 has
        // passed P1's entry, queued before it.
        m_service->setMode(Mode::Refuse, refused);
        const qsizetype sentBefore = m_service->requests.size();
        QVERIFY2(
            passUntil([] { return !vantro_test::queuedEntries().contains("products/P3/update"); }),
            qPrintable(vantro_test::queuedEntries().join(", ")));
        QCOMPARE(number(m_service->records["products"].value("P3").value("sellingPrice")),
                 QString("15.00"));
        QStringList held = vantro_test::queuedEntries();
        held.sort();
        QStringList expected{moveEntry, "products/P1/update"};
        expected.sort();
        QCOMPARE(held, expected);
        for (qsizetype i = sentBefore; i < m_service->requests.size(); ++i) {
            const ServiceDouble::Request &r = m_service->requests.at(i);
            QVERIFY(r.path != "update_product" || r.form.value("productID") != "P1");
        }

        m_service->resetMode();
        recover();
        verifyConverged();
        if (!then.isEmpty())
            QCOMPARE(number(m_service->records["products"].value("P1").value("sellingPrice")),
                     QString("12.00"));
    }

    // A pass sends a product's queued count, read before a live write of that
    // product (a move, an edit, the till's write-back) is stored, and the
    // service takes the live write first: the pass's count (and its fields),
    // taken last, is stale. Once both have ended, whichever ends last, the
    // product goes again in a pass asked for then, with no further ask; when
    // the first try to queue it meets a database error, the write is still
    // stored and the next pass queues it.
    void aCountSentDuringALiveWriteGoesAgain_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("liveEndsLast");
        QTest::addColumn<bool>("databaseFails");
        for (const char *write :
             {"sale deletion", "purchase", "purchase deletion", "price edit", "write-back"})
            QTest::addRow("%s, the pass ending last", write) << QString(write) << false << false;
        QTest::newRow("purchase, itself ending last") << "purchase" << true << false;
        QTest::newRow("price edit, itself ending last") << "price edit" << true << false;
        QTest::newRow("purchase, the pass ending last, queueing failing once")
            << "purchase" << false << true;
        QTest::newRow("purchase, itself ending last, queueing failing once")
            << "purchase" << true << true;
    }
    void aCountSentDuringALiveWriteGoesAgain()
    {
        QFETCH(QString, write);
        QFETCH(bool, liveEndsLast);
        QFETCH(bool, databaseFails);
        using Mode = ServiceDouble::Mode;
        const QString supplierID = addSupplier("Acme");
        const QString genID = write == "purchase deletion" ? buy(supplierID, {"P1"}) : QString();
        // The sale's write-back is refused once: P1's stock is queued.
        m_script.pending = {{"update_product", Fault::Busy503}};
        const QString invoiceID = sell({"P1"}, 10);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"products/P1/update"});

        // The pass's write of P1 is held at the service...
        m_service->setMode(Mode::Hold, "update_product");
        fireAndForget(func_helper::syncData(kStore), "pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        m_overlap = true; // the writes meanwhile wait for no pass
        const auto failQueueing = [databaseFails] {
            if (databaseFails)
                await(DBHelper::rawQuery(
                    "CREATE TRIGGER full BEFORE INSERT ON sync_history WHEN NEW.tableName = "
                    "'products' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        };
        if (liveEndsLast) {
            // ...while the live write is taken, its answer held: the
            // service takes the pass's count after it, then the live write
            // is stored.
            PurchaseProvider purchases;
            ProductSchema product = ProductSchema::fromMap(vantro_test::localProduct("P1"));
            product.sellingPrice = "12";
            const QList<PurchaseProductSchema> lines{vantro_test::purchaseItem(
                "P1", vantro_test::localProduct("P1").value("itemsLeft").toString(), "2", "6",
                "5")};
            const auto liveWrite = [&]() -> QCoro::Task<> {
                if (write == "purchase")
                    co_await purchases.insert(kStore, kEmployee, supplierID, "INV-2", "2024-05-02",
                                              lines, QString(), std::nullopt, "note");
                else
                    co_await ProductModel::updateDB(product, QString());
            };
            m_script.pending = {
                {write == "purchase" ? "purchase/add" : "update_product", Fault::TakenAnswerHeld}};
            QCoro::Task<> live = liveWrite();
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 2, 20000);
            QCOMPARE(m_service->releaseHeld(1), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
            failQueueing();
            QCOMPARE(m_service->releaseHeld(), 1);
            await(std::move(live));
        } else {
            // ...while the live write is taken and stored; then the service
            // takes the count the pass read before it.
            if (write == "sale deletion")
                deleteSale(invoiceID);
            else if (write == "purchase")
                buy(supplierID, {"P1"});
            else if (write == "purchase deletion")
                deletePurchase(genID);
            else if (write == "price edit")
                editPrice("P1", "12");
            else
                sell({"P1"}, 10);
            failQueueing();
            QCOMPARE(m_service->releaseHeld(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        if (databaseFails) {
            // The next pass queues it first.
            await(DBHelper::rawQuery("DROP TRIGGER full"));
            await(func_helper::syncData(kStore));
            recover();
        } else {
            // Nothing more asks for a pass: the one asked for then sends it.
            QTRY_VERIFY_WITH_TIMEOUT(
                vantro_test::queuedEntries().isEmpty() && !func_helper::syncPassRunning(), 20000);
        }
        verifyConverged();
        if (write == "price edit")
            QCOMPARE(number(m_service->records["products"].value("P1").value("sellingPrice")),
                     QString("12.00"));
    }

    // Every write stores its rows with its queue entry before it is sent:
    // while the service holds the request (a kill then, or once the service
    // has taken it, leaves both on the device), the device holds the write
    // and its entry; the next healthy pass brings both sides together, a
    // write the service took counted once.
    void aWriteIsStoredWithItsEntryBeforeItIsSent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("entry");  // the queue entry's start
        QTest::addColumn<QString>("stored"); // a query that finds the write's rows
        const QList<QStringList> rows{
            {"sale", "add", "invoices/sale-held/insert",
             "SELECT 1 FROM invoices WHERE invoiceID = 'sale-held'"},
            {"later payment", "update", "invoices/",
             "SELECT 1 FROM invoices WHERE CAST(totalPaid AS REAL) = 7.5"},
            {"sale deletion", "invoice/delete", "invoices/",
             "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM invoices)"},
            {"purchase", "purchase/add", "purchases/",
             "SELECT 1 FROM products WHERE productID = 'P1' AND CAST(itemsLeft AS INTEGER) = 1002"},
            {"purchase deletion", "delete_store_purchase", "purchases/",
             "SELECT 1 FROM products WHERE productID = 'P1' AND CAST(itemsLeft AS INTEGER) = 1000"},
            {"product edit", "update_product", "products/P1/update",
             "SELECT 1 FROM products WHERE productID = 'P1' AND CAST(sellingPrice AS REAL) = 12"},
            {"customer add", "add_customer", "customers/",
             "SELECT 1 FROM customers WHERE name = 'Held'"},
            {"supplier add", "add_supplier", "suppliers/",
             "SELECT 1 FROM suppliers WHERE supplier = 'Held'"},
            {"category add", "add_category", "categories/",
             "SELECT 1 FROM categories WHERE category = 'Held'"},
            {"unit add", "add_unit", "units/unit-held/insert",
             "SELECT 1 FROM units WHERE unit = 'Held'"},
        };
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row.at(0)))
                << row.at(0) << row.at(1) << row.at(2) << row.at(3);
    }
    void aWriteIsStoredWithItsEntryBeforeItIsSent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        HeldWrite write{kind, QString(), addSupplier("Acme"), nullptr, {}};
        if (kind == "sale") {
            write.id = "sale-held";
            write.invoice = std::make_shared<InvoiceSchema>();
            write.invoice->storeID = kStore;
            write.invoice->employeeID = kEmployee;
            ProductSchema line;
            line.productID = "P1";
            line.storeID = kStore;
            line.productName = "Name P1";
            line.categoryID = "c1";
            line.sellingPrice = "10";
            line.costPrice = "6";
            line.tax = "0";
            line.itemsSelected = "1";
            write.invoice->products = {line};
            write.invoice->amount = Money::fromInt(10);
            write.invoice->totalPaid = Money::fromInt(10);
            write.invoice->balanceLeft = Money();
        } else if (kind == "later payment" || kind == "sale deletion") {
            write.invoice = storedInvoice(sell({"P1"}, 5));
        } else if (kind == "purchase deletion") {
            write.id = buy(write.supplierID, {"P1"});
        } else if (kind == "product edit") {
            write.product = ProductSchema::fromMap(vantro_test::localProduct("P1"));
            write.product.sellingPrice = "12";
        } else if (kind == "unit add") {
            write.id = "unit-held";
        }
        QVERIFY(vantro_test::queuedEntries().isEmpty());

        m_service->setMode(ServiceDouble::Mode::Hold, path);
        bool done = false;
        fireAndForget(writeAndMark(write, &done), "held write");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        // What a kill at this moment leaves on the device.
        const QStringList queued = vantro_test::queuedEntries();
        QVERIFY2(!queued.isEmpty() && queued.first().startsWith(entry),
                 qPrintable(queued.join(", ")));
        QCOMPARE(await(DBHelper::rawQuery(stored)).size(), 1);

        m_service->resetMode();
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        recover();
        verifyConverged();
        verifyStockFromMoves();
    }

    // A record deleted while the service is away (its delete met a 503) has
    // its delete queued; an edit of it, under way when it was deleted or
    // made after, whatever the service answers it, never replaces that
    // delete: the pass sends it, and the record goes from the service too.
    // An edit made after the delete is neither stored nor sent, and says
    // that the record was deleted on this device.
    void anEditNeverReplacesAQueuedDelete_data()
    {
        // "product", "category", "unit", "supplier", "customer", "employee" or "sale"
        QTest::addColumn<QString>("kind");
        // "under way" when deleted, made "after" the delete (still queued) or
        // "after taken" (the service took the delete: nothing queued)
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("answer"); // what the service answers the edit
        for (const char *kind :
             {"product", "category", "unit", "supplier", "customer", "employee"}) {
            for (const char *moment : {"under way", "after", "after taken"}) {
                for (const char *answer : {"503", "refused", "taken"})
                    QTest::addRow("%s, edit %s, %s", kind, moment, answer)
                        << QString(kind) << QString(moment) << QString(answer);
            }
        }
        // A purchase's delete is queued under its genID, not its header's id.
        for (const char *moment : {"after", "after taken"}) {
            for (const char *answer : {"503", "refused", "taken"})
                QTest::addRow("purchase, edit %s, %s", moment, answer)
                    << QString("purchase") << QString(moment) << QString(answer);
        }
        // A payment the service refuses after its sale is gone is not kept.
        for (const char *moment : {"under way", "after", "after taken"})
            QTest::addRow("sale, payment %s, taken", moment)
                << "sale" << QString(moment) << "taken";
    }
    void anEditNeverReplacesAQueuedDelete()
    {
        QFETCH(QString, kind);
        QFETCH(QString, moment);
        QFETCH(QString, answer);
        const bool underWay = moment == "under way";
        const bool deleteTaken = moment == "after taken";
        const QHash<QString, QString> tables{{"product", "products"},   {"category", "categories"},
                                             {"unit", "units"},         {"supplier", "suppliers"},
                                             {"customer", "customers"}, {"employee", "employees"},
                                             {"sale", "invoices"},      {"purchase", "purchases"}};
        const QHash<QString, QString> editPaths{{"product", "update_product"},
                                                {"category", "update_category"},
                                                {"unit", "update_unit"},
                                                {"supplier", "update_supplier"},
                                                {"customer", "update_customer"},
                                                {"employee", "employee/update"},
                                                {"sale", "update"},
                                                {"purchase", "purchase/update"}};
        const QHash<QString, QString> deletePaths{
            {"product", "product/delete"},   {"category", "delete_category"},
            {"unit", "delete_unit"},         {"supplier", "delete_supplier"},
            {"customer", "delete_customer"}, {"employee", "delete_employee"},
            {"sale", "invoice/delete"},      {"purchase", "delete_store_purchase"}};
        const QHash<QString, QString> idColumns{
            {"product", "productID"},   {"category", "categoryID"}, {"unit", "unitID"},
            {"supplier", "supplierID"}, {"customer", "customerID"}, {"employee", "employeeID"},
            {"sale", "invoiceID"},      {"purchase", "genID"}};
        const QString editPath = editPaths.value(kind);
        Edit edit;
        edit.kind = kind;
        if (kind == "product") {
            edit.id = "P1";
            edit.product = ProductSchema::fromMap(vantro_test::localProduct("P1"));
            edit.product.sellingPrice = "13";
        } else if (kind == "category") {
            edit.id = addCategory("Tea");
        } else if (kind == "unit") {
            edit.id = addUnit("Box");
        } else if (kind == "supplier") {
            edit.id = addSupplier("Acme");
            edit.supplier = SupplierSchema::fromMap(localRow("suppliers", "supplierID", edit.id));
            edit.supplier.supplier = "Acme Ltd";
        } else if (kind == "customer") {
            edit.id = addCustomer("Ada");
            edit.customer = CustomerSchema::fromMap(localRow("customers", "customerID", edit.id));
            edit.customer.name = "Ada Obi";
        } else if (kind == "employee") {
            EmployeeSchema added;
            added.storeID = kStore;
            added.employeeName = "Bea";
            added.email = "bea@shop.test";
            added.password = "bea-pw";
            await(EmployeeModel::insertDB(added));
            edit.id = newest("employees", "employeeID");
            // Held by the service as well (this session's token names no
            // store the double would take an add for).
            QVariantMap held = localRow("employees", "employeeID", edit.id);
            held.remove("password");
            m_service->records["employees"][edit.id] = held;
            await(DBHelper::rawQuery("DELETE FROM sync_history WHERE dataID = ?", {edit.id}));
            edit.employee = EmployeeSchema::fromMap(localRow("employees", "employeeID", edit.id));
            edit.employee.employeeName = "Bea Obi";
        } else if (kind == "purchase") {
            edit.id = buy(addSupplier("Acme"), {"P1"});
            edit.purchase = localRow("purchases", "genID", edit.id);
        } else {
            edit.id = sell({"P1"}, 5);
            edit.invoice = storedInvoice(edit.id);
        }
        const QString deleted = tables.value(kind) + "/" + edit.id + "/delete";
        const auto remove = [&] {
            if (!deleteTaken)
                m_script.pending = {{deletePaths.value(kind), Fault::Busy503}};
            if (kind == "product")
                await(ProductModel::deleteDB(kStore, edit.id));
            else if (kind == "category")
                await(CategoryModel::deleteDB(kStore, edit.id));
            else if (kind == "unit")
                await(UnitModel::deleteDB(kStore, edit.id));
            else if (kind == "supplier")
                await(SupplierModel::deleteDB(edit.id, kStore));
            else if (kind == "customer")
                await(CustomerModel::deleteDB(kStore, edit.id));
            else if (kind == "employee")
                await(EmployeeModel::deleteDB(kStore, edit.id));
            else if (kind == "purchase")
                deletePurchase(edit.id);
            else
                deleteSale(edit.id);
            QVERIFY(m_script.pending.isEmpty());
            if (deleteTaken) {
                QCOMPARE(vantro_test::queuedEntries(), QStringList());
                QVERIFY(!m_service->records[tables.value(kind)].contains(edit.id));
            } else {
                QCOMPARE(vantro_test::queuedEntries().value(0), deleted);
            }
        };
        QStringList queued;
        bool edited = false;
        QVariantMap reported;
        if (underWay) {
            m_service->setMode(ServiceDouble::Mode::Hold, editPath);
            fireAndForget(editAndMark(edit, &edited, &reported), "edit");
            QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
            m_service->resetMode();
            remove();
            queued = vantro_test::queuedEntries();
            if (answer == "taken")
                QCOMPARE(m_service->releaseHeld(), 1);
            else
                QCOMPARE(m_service->failHeld(answer == "503" ? ServiceDouble::Mode::Busy503
                                                             : ServiceDouble::Mode::Refuse),
                         1);
            QTRY_VERIFY_WITH_TIMEOUT(edited, 20000);
        } else {
            remove();
            queued = vantro_test::queuedEntries();
            if (answer == "503")
                m_script.pending = {{editPath, Fault::Busy503}};
            else if (answer == "refused")
                m_service->records["refusals"][editPath] = QVariantMap{{"message", "Refused"}};
            await(editAndMark(edit, &edited, &reported));
            m_service->records.remove("refusals");
        }
        QCOMPARE(vantro_test::queuedEntries(), queued);
        // The device does not hold the deleted record again. An edit stored
        // before the delete was done; one made after is refused, unsent.
        QVERIFY(localRow(tables.value(kind), idColumns.value(kind), edit.id).isEmpty());
        const QHash<QString, QString> nouns{{"product", "product"},   {"category", "category"},
                                            {"unit", "unit"},         {"supplier", "supplier"},
                                            {"customer", "customer"}, {"employee", "employee"},
                                            {"sale", "invoice"},      {"purchase", "purchase"}};
        QCOMPARE(reported.value("status").toBool(), underWay);
        if (!underWay) {
            QCOMPARE(reported.value("response").toString(),
                     "This " + nouns.value(kind) + " was deleted on this device");
            QVERIFY(m_service->requestsTo(editPath).isEmpty());
            m_script.pending.clear();
        }
        recover();
        verifyConverged();
        const QString heldAs =
            kind == "purchase" ? edit.purchase.value("purchaseID").toString() : edit.id;
        QVERIFY(!m_service->records[tables.value(kind)].contains(heldAs));
    }
    // A write of a product that does not mean to set its stock (the till's
    // write-back, a price edit) is held at the service while a stock move of
    // that product is stored and taken: no move is lost on the device, and
    // both sides end with the count every stored move gives.
    void aHeldProductWriteLosesNoStockMove_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("left"); // P1's count at the end, from 1000
        // Before: 2 bought and 1 sold (1001); the write-back's own sale sells 1 more.
        const QList<QPair<const char *, int>> moves{
            {"purchase", 2}, {"purchase deletion", -2}, {"sale deletion", 1}, {"sale", -1}};
        for (const auto &[move, by] : moves) {
            QTest::addRow("write-back held, %s", move)
                << "write-back" << QString(move) << 1000 + by;
            QTest::addRow("price edit held, %s", move)
                << "price edit" << QString(move) << 1001 + by;
        }
    }
    void aHeldProductWriteLosesNoStockMove()
    {
        QFETCH(QString, write);
        QFETCH(QString, move);
        QFETCH(int, left);
        const QString supplierID = addSupplier("Acme");
        const QString bought = buy(supplierID, {"P1"});
        const QString sold = sell({"P1"}, 10);
        if (write == "write-back")
            sell({"P1"}, 10, QString(), false);
        // A sale's stock waits in the queue until it is written back.
        QCOMPARE(vantro_test::queuedEntries(),
                 write == "write-back" ? QStringList{"products/P1/update"} : QStringList());

        // The write's request is held at the service...
        m_service->setMode(ServiceDouble::Mode::Hold, "update_product");
        bool written = false;
        startProductWrite(write, &written);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        m_overlap = true; // the writes meanwhile wait for no pass
        // ...while a move of the product is stored and taken...
        if (move == "purchase")
            buy(supplierID, {"P1"});
        else if (move == "purchase deletion")
            deletePurchase(bought);
        else if (move == "sale deletion")
            deleteSale(sold);
        else
            sell({"P1"}, 10);
        // ...and then the service takes the count the write read before it.
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(written, 20000);
        QCOMPARE(number(vantro_test::localProduct("P1").value("itemsLeft")),
                 number(QString::number(left)));
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        recover();
        verifyConverged();
        verifyStockFromMoves();
        QCOMPARE(number(m_service->records["products"].value("P1").value("itemsLeft")),
                 number(QString::number(left)));
        // The edit was stored before the move: a purchase, stored after it,
        // sets the price it names on both sides.
        if (write == "price edit")
            QCOMPARE(number(m_service->records["products"].value("P1").value("sellingPrice")),
                     move == "purchase"
                         ? number(vantro_test::localProduct("P1").value("sellingPrice"))
                         : QString("12.00"));
    }

    // A product's count waits in the queue behind a stock move the service
    // was busy for, and a live write of the product (the till's write-back, a
    // price edit) sends the count the device holds, which the service takes,
    // its answer held. With the move delivered by a pass before that answer
    // comes, the service moves the count it took once more: the count goes
    // again after the move, in a pass the write asks for (nothing else asks
    // for one). With the answer first, the count waits for the move still.
    // Either way both sides end with the count the moves give.
    void aCountTakenBeforeItsMoveGoesAgainAfterIt_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("answerFirst");
        for (const char *move : {"sale deletion", "purchase", "purchase deletion"}) {
            for (const char *write : {"write-back", "price edit"})
                QTest::addRow("%s delivered, then the %s's answer", move, write)
                    << QString(move) << QString(write) << false;
        }
        for (const char *move : {"sale deletion", "purchase"})
            QTest::addRow("the write-back's answer, then the %s delivered", move)
                << QString(move) << "write-back" << true;
    }
    void aCountTakenBeforeItsMoveGoesAgainAfterIt()
    {
        QFETCH(QString, move);
        QFETCH(QString, write);
        QFETCH(bool, answerFirst);
        const QString supplierID = addSupplier("Acme");
        const QString invoiceID = sell({"P1"}, 10);
        const QString genID = move == "purchase deletion" ? buy(supplierID, {"P1"}) : QString();
        const QString busy = move == "sale deletion" ? "invoice/delete"
                             : move == "purchase"    ? "purchase/add"
                                                     : "delete_store_purchase";
        m_service->setMode(ServiceDouble::Mode::Busy503, busy);
        QString moveEntry;
        if (move == "sale deletion") {
            deleteSale(invoiceID);
            moveEntry = "invoices/" + invoiceID + "/delete";
        } else if (move == "purchase") {
            buy(supplierID, {"P1"});
            moveEntry = "purchases/" + newest("purchases", "purchaseID") + "/insert";
        } else {
            deletePurchase(genID);
            moveEntry = "purchases/" + genID + "/delete";
        }
        if (write == "write-back")
            sell({"P1"}, 10, QString(), false);
        // The move refused, its count queued behind it, and the writes'
        // passes over.
        const QStringList held{moveEntry, "products/P1/update"};
        QTRY_VERIFY_WITH_TIMEOUT(
            vantro_test::queuedEntries() == held && !func_helper::syncPassRunning(), 20000);

        // The write's count is taken, its answer held...
        m_script.pending = {{"update_product", Fault::TakenAnswerHeld}};
        bool written = false;
        startProductWrite(write, &written);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_overlap = true; // the writes meanwhile wait for no pass
        if (answerFirst) {
            // ...and answered while the move is still queued: the count
            // waits for it.
            QCOMPARE(m_service->releaseHeld(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(written && !func_helper::syncPassRunning(), 20000);
            QCOMPARE(vantro_test::queuedEntries(), held);
            m_service->resetMode();
            QVERIFY(passUntil([] { return vantro_test::queuedEntries().isEmpty(); }));
        } else {
            // ...while a pass delivers the move, passing the count by as the
            // write sends it; then the answer comes.
            m_service->resetMode();
            QVERIFY(passUntil([&] { return !vantro_test::queuedEntries().contains(moveEntry); }));
            QCOMPARE(vantro_test::queuedEntries(), QStringList{"products/P1/update"});
            QCOMPARE(m_service->releaseHeld(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(written, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(
                vantro_test::queuedEntries().isEmpty() && !func_helper::syncPassRunning(), 20000);
        }
        verifyConverged();
        verifyStockFromMoves();
        // The edit, stored after the move, sets the price on both sides.
        if (write == "price edit")
            QCOMPARE(number(m_service->records["products"].value("P1").value("sellingPrice")),
                     QString("12.00"));
    }

    // A product form opened before a purchase (its count 1000) is saved
    // once the purchase has ended (the device holds 1002): no write overlaps,
    // so nothing is sent again, and the price goes with the count the device
    // holds, not the form's.
    void aStaleProductFormSendsTheHeldCount()
    {
        ProductSchema form = ProductSchema::fromMap(vantro_test::localProduct("P1"));
        QCOMPARE(number(form.itemsLeft.value_or(QString())), number(QString("1000")));
        buy(addSupplier("Acme"), {"P1"});
        QCOMPARE(number(vantro_test::localProduct("P1").value("itemsLeft")),
                 number(QString("1002")));
        form.sellingPrice = "12";
        await(ProductModel::updateDB(form, QString()));
        const auto sent = m_service->requestsTo("update_product");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(number(sent.first().form.value("itemsLeft")), number(QString("1002")));
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        verifyConverged();
        verifyStockFromMoves();
    }

    // Writes of a product that never overlap, or overlap only another
    // product's, queue nothing more: each sends its own request once, and a
    // later pass sends nothing.
    void stockWritesThatDoNotOverlapSendNothingMore()
    {
        using Mode = ServiceDouble::Mode;
        const QString supplierID = addSupplier("Acme");
        m_script.pending = {{"update_product", Fault::Busy503}};
        sell({"P1"}, 10);
        QCOMPARE(vantro_test::queuedEntries(), QStringList{"products/P1/update"});
        const int before = sent("update_product");
        // The pass's write of P1 held while P2 is edited, sold and bought.
        m_service->setMode(Mode::Hold, "update_product");
        fireAndForget(func_helper::syncData(kStore), "pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        m_overlap = true; // the writes meanwhile wait for no pass
        editPrice("P2", "12");
        sell({"P2"}, 10);
        buy(supplierID, {"P2"});
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        // Then P1's own writes, one after another.
        editPrice("P1", "13");
        buy(supplierID, {"P1"});
        sell({"P1"}, 10);
        QVERIFY(vantro_test::queuedEntries().isEmpty());
        await(func_helper::syncData(kStore));
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        // The pass's count, the two edits and the two write-backs.
        QCOMPARE(sent("update_product") - before, 5);
        verifyConverged();
    }

    // A record the service took whose answer was lost is deleted while a
    // pass sends its add again: the service takes the delete first, then the
    // pass's add, which brings the record back, and the pass records its add
    // as arrived before the delete is stored. The delete still goes.
    void aDeleteTakenBeforeAReplayedAddStillGoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sale") << "sale";
        QTest::newRow("purchase") << "purchase";
        QTest::newRow("product") << "product";
    }
    void aDeleteTakenBeforeAReplayedAddStillGoes()
    {
        QFETCH(QString, kind);
        const QHash<QString, QString> addPath{
            {"sale", "add"}, {"purchase", "purchase/add"}, {"product", "product/add"}};
        const QHash<QString, QString> deletePath{{"sale", "invoice/delete"},
                                                 {"purchase", "delete_store_purchase"},
                                                 {"product", "product/delete"}};
        const QString supplierID = kind == "purchase" ? addSupplier("Acme") : QString();
        m_script.pending = {{addPath.value(kind), Fault::TakenUnanswered}};
        QString id = "P5";
        if (kind == "sale")
            id = sell({"P1"}, 10);
        else if (kind == "purchase")
            id = buy(supplierID, {"P1"});
        else
            addProduct(id);
        QVERIFY(m_script.pending.isEmpty());
        const InvoicePtr invoice = kind == "sale" ? storedInvoice(id) : nullptr;

        // The pass's add is held (a product's replay adds it by another path)...
        m_service->setMode(ServiceDouble::Mode::Hold,
                           kind == "product" ? "add_product" : addPath.value(kind));
        fireAndForget(func_helper::syncData(kStore), "pass");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 20000);
        m_service->resetMode();
        // ...while the delete is taken, its answer held...
        m_script.pending = {{deletePath.value(kind), Fault::TakenAnswerHeld}};
        bool deleted = false;
        const auto remove = [&]() -> QCoro::Task<> {
            if (kind == "sale")
                co_await InvoiceModel::deleteDB(kStore, *invoice);
            else if (kind == "purchase")
                co_await PurchaseModel::deleteDB(kStore, id);
            else
                co_await ProductModel::deleteDB(kStore, id);
            deleted = true;
        };
        fireAndForget(remove(), "delete");
        QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 2, 20000);
        // ...then the pass's add is taken and recorded as arrived...
        QCOMPARE(m_service->releaseHeld(1), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        QVERIFY(m_service->records
                    .value(kind == "sale"       ? "invoices"
                           : kind == "purchase" ? "purchases"
                                                : "products")
                    .size() > (kind == "product" ? 4 : 0));
        // ...and then the delete is stored.
        QCOMPARE(m_service->releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(deleted, 20000);

        recover();
        verifyConverged();
    }

    // A move the service refuses every time holds back only its products'
    // stock: a product's delete goes at the next pass, and a product added
    // offline reaches the service with its fields, its stock following the
    // move. A product's change kept in an earlier file ahead of the move
    // that changed it goes after the move, which the service counts once.
    // Once the move is taken, the queue runs until empty.
    void aHeldMoveHoldsOnlyStockAndCountsOnce_data()
    {
        QTest::addColumn<QString>("story");
        QTest::newRow("refused purchase, then its product deleted") << "deleted";
        QTest::newRow("product added offline, then a refused purchase of it") << "added";
        QTest::newRow("product deleted, then a refused deletion of its sale") << "sale deleted";
        QTest::newRow("earlier file, a product changed before its purchase") << "before purchase";
        QTest::newRow("earlier file, a product changed before a sale's deletion")
            << "before sale deletion";
        QTest::newRow("earlier file, a product changed behind its purchase's lines, the add 503")
            << "behind lines";
    }
    void aHeldMoveHoldsOnlyStockAndCountsOnce()
    {
        QFETCH(QString, story);
        if (story == "deleted" || story == "added") {
            const QString supplierID = addSupplier("Acme");
            const QString productID = story == "added" ? "P5" : "P1";
            if (story == "added") {
                m_script.pending = {{"product/add", Fault::Busy503}};
                addProduct(productID);
            }
            m_service->setMode(ServiceDouble::Mode::Refuse, "purchase");
            buy(supplierID, {productID});
            const QString move = "purchases/" + newest("purchases", "purchaseID") + "/insert";
            QStringList held{move, "products/" + productID + "/update"};
            if (story == "deleted") {
                m_script.pending = {{"product/delete", Fault::Busy503}};
                await(ProductModel::deleteDB(kStore, productID));
                held = QStringList{move};
            }
            QVERIFY(m_script.pending.isEmpty());
            settle();
            for (int pass = 0; pass < 2; ++pass)
                await(func_helper::syncData(kStore));
            QCOMPARE(vantro_test::queuedEntries(), held);
            const QVariantMap served = m_service->records["products"].value(productID);
            if (story == "deleted")
                QVERIFY(served.isEmpty());
            else
                QCOMPARE(served.value("productName").toString(), "Name " + productID);
            m_service->resetMode();
        } else if (story == "sale deleted") {
            const QString invoiceID = sell({"P1"}, 10);
            m_script.pending = {{"product/delete", Fault::Busy503}};
            await(ProductModel::deleteDB(kStore, "P1"));
            m_service->setMode(ServiceDouble::Mode::Refuse, "invoice/delete");
            deleteSale(invoiceID);
            settle();
            await(func_helper::syncData(kStore));
            QCOMPARE(vantro_test::queuedEntries(),
                     QStringList{"invoices/" + invoiceID + "/delete"});
            QVERIFY(!m_service->records["products"].contains("P1"));
            m_service->resetMode();
        } else {
            openEarlierFile(story);
            await(func_helper::syncData(kStore)); // the first pass meets the faults
            QVERIFY(m_script.pending.isEmpty());
        }
        recover();
        verifyConverged();
    }

    // Random writes of every kind while the service fails a third of them,
    // then the service recovers.
    void randomWritesConverge_data() { seedRows({1u, 7u, 42u, 99u, 102u, 104u, 2026u}, 1); }
    void randomWritesConverge()
    {
        QFETCH(quint32, seed);
        randomWrites(seed, 120, {});
        recover();
        verifyConverged();
        verifyStockFromMoves();
    }

    // The same with a pass started every ten writes and not waited for, as
    // the home page starts them while the cashier goes on: a pass's stock
    // write of a product and a live one (a sale's write-back, a move) may be
    // taken by the service in either order. VANTRO_CONVERGE_REPEAT runs each
    // seed that many times (default twice); VANTRO_CONVERGE_TRACE prints every stock write of
    // a product that ends apart.
    void randomWritesOverlappingPassesConverge_data()
    {
        // CTest runs this one as a test of its own, beside the rest.
        if (qEnvironmentVariableIsSet("VANTRO_CONVERGE_WITHOUT_OVERLAP"))
            QSKIP("run as core/test_sync_overlap");
        // Twice by default: an order that parts them shows on some runs only.
        const int repeat = qEnvironmentVariableIsSet("VANTRO_CONVERGE_REPEAT")
                               ? qMax(1, qEnvironmentVariableIntValue("VANTRO_CONVERGE_REPEAT"))
                               : 2;
        // 11 and 19 part the counts when a write stores a count read before
        // another write's move.
        seedRows({1u, 2u, 3u, 4u, 5u, 6u, 11u, 19u}, repeat);
    }
    void randomWritesOverlappingPassesConverge()
    {
        QFETCH(quint32, seed);
        m_overlap = true;
        StockTrace trace;
        const auto taken = [this, &trace](Fault fault) { trace.taken(*m_service, fault); };
        randomWrites(seed, 120, taken);
        // The passes the writes started end first.
        QTRY_VERIFY_WITH_TIMEOUT(!func_helper::syncPassRunning(), 20000);
        recover([taken](const ServiceDouble::Request &) {
            taken(Fault::None);
            return Fault::None;
        });
        trace.taken(*m_service, Fault::None);
        if (qEnvironmentVariableIsSet("VANTRO_CONVERGE_TRACE")) {
            for (const QString &id : kProducts) {
                const QString device = number(vantro_test::localProduct(id).value("itemsLeft"));
                if (device != number(m_service->records["products"].value(id).value("itemsLeft")))
                    qInfo().noquote() << "seed" << seed << id << "device" << device << "\n"
                                      << trace.of(*m_service, id).join("\n");
            }
            // And every write of a sale held on one side only.
            QSet<QString> kept;
            for (const QVariantMap &row : await(DBHelper::rawQuery("SELECT * FROM invoices")))
                kept.insert(row.value("invoiceID").toString());
            const QList<QString> heldIDs = m_service->records["invoices"].keys();
            const QSet<QString> held(heldIDs.cbegin(), heldIDs.cend());
            for (const QString &id : (kept - held) + (held - kept))
                qInfo().noquote() << "seed" << seed << "sale" << id << "on one side\n"
                                  << trace.of(*m_service, id).join("\n");
        }
        verifyConverged();
        verifyStockFromMoves();
    }

private:
    // One row per seed: VANTRO_CONVERGE_SEEDS="5 9" runs those seeds instead,
    // to replay a failure (its seed is in the row's name), each `runs` times.
    static void seedRows(QList<quint32> seeds, int runs)
    {
        QTest::addColumn<quint32>("seed");
        const QStringList asked =
            qEnvironmentVariable("VANTRO_CONVERGE_SEEDS").split(' ', Qt::SkipEmptyParts);
        if (!asked.isEmpty()) {
            seeds.clear();
            for (const QString &seed : asked)
                seeds.append(seed.toUInt());
        }
        for (int run = 1; run <= runs; ++run) {
            for (const quint32 seed : std::as_const(seeds))
                if (runs == 1)
                    QTest::addRow("seed %u", seed) << seed;
                else
                    QTest::addRow("seed %u run %d", seed, run) << seed;
        }
    }

    // The service's count of each product before every request it took,
    // and the fault each write met: which request carried which count, in
    // which order the double took it.
    struct StockTrace
    {
        QList<QHash<QString, QString>> before; // by request, as it arrived
        QList<Fault> faults;
        QList<bool> duringPass;
        void taken(const ServiceDouble &service, Fault fault)
        {
            if (faults.size() < service.requests.size()) {
                faults.resize(service.requests.size() - 1);
                faults.append(fault);
                duringPass.resize(service.requests.size() - 1);
                duringPass.append(func_helper::syncPassRunning());
            }
            while (before.size() < service.requests.size()) {
                QHash<QString, QString> counts;
                for (const QString &id : kProducts)
                    counts.insert(
                        id, number(service.records.value("products").value(id).value("itemsLeft")));
                before.append(counts);
            }
        }
        QStringList of(const ServiceDouble &service, const QString &id) const
        {
            QStringList lines;
            for (qsizetype i = 0; i < service.requests.size(); ++i) {
                const ServiceDouble::Request &r = service.requests.at(i);
                const QString from = before.value(i).value(id);
                const QString to = i + 1 < before.size() ? before.at(i + 1).value(id) : QString();
                const bool names = r.form.value("productID") == id || recordOf(r) == id ||
                                   r.form.value("products").toString().contains(id);
                if (!names && from == to)
                    continue;
                static const char *const kFaults[]{"",
                                                   " 503",
                                                   " dropped",
                                                   " taken unanswered",
                                                   " taken cut off",
                                                   " taken, answer held"};
                QString line = QString("#%1%2 %3%4")
                                   .arg(i)
                                   .arg(duringPass.value(i) ? " (pass under way)" : "")
                                   .arg(r.path)
                                   .arg(kFaults[int(faults.value(i))]);
                if (r.form.contains("itemsLeft"))
                    line += " itemsLeft=" + r.form.value("itemsLeft").toString();
                const QString record = recordOf(r);
                if (record != id)
                    line += " " + record;
                lines.append(line + QString(": service %1 -> %2").arg(from, to));
            }
            return lines;
        }
    };

    // Random writes of every kind, the service failing a third of them;
    // `taken` is called for each request the service gets.
    void randomWrites(quint32 seed, int steps, const std::function<void(Fault)> &taken)
    {
        QRandomGenerator random(seed);
        // Each request's fault follows from the seed and the request itself:
        // its path, its record and how often that was asked before. A record
        // counts by the order it first reached the service in, not by its
        // identifier, which is new on every run; unless passes overlap the
        // writes, each step waits for the pass it started. A failing seed can be run again alone
        // (see above); its requests are not always the same to the last one, as the network stack's
        // handling of a dropped connection depends on timing.
        // (Kept by the service's hook: a pass may outlive the writes.)
        struct Counts
        {
            QHash<QString, int> asked;
            QHash<QString, int> records;
            bool addOffline = false; // the next product add meets a 503
        };
        const auto counts = std::make_shared<Counts>();
        m_service->faultFor = [counts, seed, taken](const ServiceDouble::Request &r) {
            QHash<QString, int> &asked = counts->asked;
            QHash<QString, int> &records = counts->records;
            if (r.method != "POST") {
                if (taken)
                    taken(Fault::None);
                return Fault::None;
            }
            if (counts->addOffline && r.path == "product/add") {
                counts->addOffline = false;
                if (taken)
                    taken(Fault::Busy503);
                return Fault::Busy503;
            }
            const QString record = recordOf(r);
            if (!records.contains(record))
                records.insert(record, int(records.size()));
            QString key = r.path + "/" + QString::number(records.value(record));
            key += "#" + QString::number(asked[key]++);
            const quint32 draw = qHash(key, seed) % 12;
            const Fault fault = draw >= 4 ? Fault::None : Fault(int(draw) + 1);
            if (taken)
                taken(fault);
            return fault;
        };
        QStringList categories, units, customers, suppliers, sales, purchases;
        QStringList products = kProducts;
        const auto pick = [&random](const QStringList &ids) {
            return ids.at(int(random.bounded(quint32(ids.size()))));
        };
        const auto someProducts = [&] {
            QStringList ids;
            for (const QString &id : std::as_const(products)) {
                if (random.bounded(2u) == 0)
                    ids.append(id);
            }
            return ids.isEmpty() ? QStringList{pick(products)} : ids;
        };
        // Purchase adds are refused (a field the service will not take) from
        // a step on until the step named here.
        int refusedUntil = -1;
        for (int step = 0; step < steps; ++step) {
            // The home page starts a pass every so often and goes on.
            if (m_overlap && step % 10 == 9)
                fireAndForget(func_helper::syncData(kStore), "pass");
            const QString n = QString::number(step);
            if (step == refusedUntil)
                m_service->records.remove("refusals");
            switch (random.bounded(17u)) {
            case 0:
                categories.append(addCategory("Category " + n));
                break;
            case 1:
                if (!categories.isEmpty())
                    await(CategoryModel::updateDB(kStore, kEmployee, pick(categories),
                                                  "Renamed " + n, std::nullopt, std::nullopt));
                break;
            case 2:
                if (!categories.isEmpty()) {
                    const QString id = pick(categories);
                    categories.removeAll(id);
                    await(CategoryModel::deleteDB(kStore, id));
                }
                break;
            case 3:
                units.append(addUnit("Unit " + n));
                if (random.bounded(2u) == 0)
                    await(UnitModel::updateDB(kStore, kEmployee, units.last(), "Box " + n, "", ""));
                break;
            case 4:
            case 5:
                customers.append(addCustomer("Customer " + n));
                break;
            case 6:
                suppliers.append(addSupplier("Supplier " + n));
                break;
            case 7:
                if (!suppliers.isEmpty()) {
                    const QString id = pick(suppliers);
                    suppliers.removeAll(id);
                    await(SupplierModel::deleteDB(id, kStore));
                }
                break;
            case 8:
            case 9: {
                const QStringList items = someProducts();
                const double amount = 10.0 * items.size();
                const bool named = !customers.isEmpty() && random.bounded(3u) != 0;
                const double paid = named ? amount - 5 : amount;
                // While passes overlap, the till's write-back of every other
                // sale is not waited for either: the next writes of its
                // products (a sale, a move, an edit) overlap it.
                const bool background = m_overlap && random.bounded(2u) == 0;
                sales.append(sell(items, paid, named ? pick(customers) : QString(), !background));
                if (background) {
                    ++m_writingBack;
                    fireAndForget(writeBackAndCount(m_unwritten, &m_writingBack), "write-back");
                }
                break;
            }
            case 10:
                if (!sales.isEmpty()) {
                    const QString id = pick(sales);
                    const InvoicePtr invoice = storedInvoice(id);
                    if (invoice && invoice->balanceLeft.value_or(Money()).isAboveZero())
                        pay(id, 2.5);
                }
                break;
            case 11:
                if (!sales.isEmpty()) {
                    const QString id = pick(sales);
                    sales.removeAll(id);
                    deleteSale(id);
                }
                break;
            case 12:
                if (!suppliers.isEmpty())
                    purchases.append(buy(pick(suppliers), someProducts()));
                break;
            case 13:
                if (!purchases.isEmpty()) {
                    const QString id = pick(purchases);
                    purchases.removeAll(id);
                    deletePurchase(id);
                }
                break;
            case 14:
                if (!suppliers.isEmpty()) {
                    m_service->records["refusals"]["purchase/add"] =
                        QVariantMap{{"message", "Supplier not accepted"}};
                    refusedUntil = step + 1 + int(random.bounded(20u));
                    purchases.append(buy(pick(suppliers), someProducts()));
                }
                break;
            case 15:
                if (products.size() > 1) {
                    const QString id = pick(products);
                    products.removeAll(id);
                    await(ProductModel::deleteDB(kStore, id));
                }
                break;
            case 16:
                counts->addOffline = true;
                products.append("N" + n);
                addProduct(products.last());
                break;
            }
            settle();
        }
        m_service->records.remove("refusals");
        QTRY_COMPARE_WITH_TIMEOUT(m_writingBack, 0, 20000);
    }
};

VANTRO_TEST_MAIN(TestSyncConverges)
#include "test_sync_converges.moc"
