#include "controllers/invoice_provider.h"

#include "controllers/session_guard.h"
#include "helper/sales_revision.h"

#include "controllers/product_provider.h"
#include "helper/errors.h"
#include "helper/record_number.h"
#include "helper/text_forms.h"
#include "helper/uuid.h"
#include "schema/record_map.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>

#include <algorithm>
#include <exception>

namespace {

// One beyond what money holds keeps its text: shown as it is, it never
// hides the rest of the list.
std::optional<StoredAmount> amountOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return Money();
    const std::optional<StoredAmount> amount = record_map::readAmount(map, key);
    if (!amount)
        throw FormatError(QStringLiteral("invoice %1 is not a number").arg(key));
    return amount;
}

std::optional<qint64> flagOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const std::optional<qint64> flag = record_map::readInt(map, key);
    if (!flag)
        throw FormatError(QStringLiteral("invoice %1 is not a whole number").arg(key));
    return flag;
}

ProductSchema lineOf(const QVariantMap &map)
{
    ProductSchema line;
    const auto text = [&map](const char *key) {
        return record_map::readText(map, QLatin1String(key));
    };
    line.invoiceProductID = text("invoiceProductID");
    line.invoiceID = text("invoiceID");
    line.storeID = text("storeID");
    line.productID = text("productID");
    line.productName = text("productName");
    line.categoryID = text("categoryID");
    line.genInvoiceID = text("genInvoiceID");
    line.dateRecord = text("dateRecord");
    line.createdAt = text("createdAt");
    // Whatever the line holds, as text: 1500 stays "1500", 1500.0 is "1500.0".
    line.costPrice = textform::of(map.value(QStringLiteral("costPrice")));
    line.sellingPrice = textform::of(map.value(QStringLiteral("sellingPrice")));
    line.itemsSelected = textform::of(map.value(QStringLiteral("itemsSelected")));
    line.tax = textform::of(map.value(QStringLiteral("tax")));
    return line;
}

InvoicePtr invoiceOf(const QVariantMap &map)
{
    auto invoice = std::make_shared<InvoiceSchema>();
    const auto text = [&map](const char *key) {
        return record_map::readText(map, QLatin1String(key));
    };
    invoice->invoiceID = text("invoiceID");
    invoice->genInvoiceID = text("genInvoiceID");
    invoice->employeeID = text("employeeID");
    invoice->note = text("note");
    invoice->paymentRef = text("paymentRef");
    invoice->orderStatusDate = text("orderStatusDate");
    invoice->storeID = text("storeID");
    invoice->createdAt = text("createdAt");
    invoice->dateRecord = text("dateRecord");
    invoice->amount = amountOf(map, QStringLiteral("amount"));
    invoice->totalPaid = amountOf(map, QStringLiteral("totalPaid"));
    invoice->balanceLeft = amountOf(map, QStringLiteral("balanceLeft"));
    invoice->seen = flagOf(map, QStringLiteral("seen"));
    invoice->paid = flagOf(map, QStringLiteral("paid"));
    invoice->delivered = flagOf(map, QStringLiteral("delivered"));
    invoice->dispatched = flagOf(map, QStringLiteral("dispatched"));
    for (const QVariant &line : map.value(QStringLiteral("products")).toList())
        invoice->products.append(lineOf(line.toMap()));

    const QVariantMap customerMap = map.value(QStringLiteral("customer")).toMap();
    const auto pick = [&](const char *key, const char *fallback) -> std::optional<QString> {
        if (const auto value = record_map::readText(customerMap, QLatin1String(key)))
            return value;
        if (fallback)
            return record_map::readText(map, QLatin1String(fallback));
        return QString();
    };
    CustomerSchema customer;
    customer.customerID = pick("customerID", "customerID");
    customer.name = pick("name", "customerName");
    customer.address = pick("address", nullptr);
    customer.mobile = pick("mobile", nullptr);
    invoice->customer = customer;
    return invoice;
}

} // namespace

InvoiceProvider::InvoiceProvider(QObject *parent)
    : ChangeNotifier(parent)
    , m_random(QRandomGenerator::system()->generate())
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

namespace {
// Told after the caller's own work: a waiter resumes once the page is in
// the cache, never in the middle of storing it.
void announceSettled(InvoiceProvider *provider)
{
    QMetaObject::invokeMethod(provider, &InvoiceProvider::pageSettled, Qt::QueuedConnection);
}

struct SettledOnExit
{
    InvoiceProvider *provider;
    ~SettledOnExit() { announceSettled(provider); }
};
} // namespace

void InvoiceProvider::clearSession()
{
    m_invoices.clear();
    m_newInvoices.clear();
    m_loaded = false;
    m_appended = 0;
    // A page still being read belongs to the session that ended: the next
    // one reads its own.
    m_reading.clear();
    announceSettled(this);
}

QString InvoiceProvider::getRandomString()
{
    return record_number::randomPart(m_random);
}

QCoro::Task<int> InvoiceProvider::insert(InvoicePtr invoice)
{
    const QString invoiceID = UUID::getID();
    const QString genInvoiceID =
        record_number::make(invoice->storeID.value_or(QString()), m_random, m_clock());
    const session_guard::Guard session = session_guard::take(this);
    const int result = co_await InvoiceModel::insertDB(invoice, genInvoiceID, invoiceID);
    sales_revision::bump();

    // Listed as stored, whether or not the service took it.
    const std::optional<QVariantMap> stored = co_await InvoiceModel::selectLocal(invoiceID);
    if (!stored)
        throw DbError(QStringLiteral("the recorded invoice cannot be read back"));
    if (!session)
        co_return result; // stored; the lists of the next session read it themselves
    m_newInvoices.append(setInvoice({*stored}).first());
    // Before the first page is read, the sale must not stand in for it.
    if (m_loaded) {
        m_invoices.append(setInvoice({*stored}).first());
        ++m_appended;
    }
    co_return result;
}

InvoiceList InvoiceProvider::cache() const
{
    // A copy: co_return would move out of a member.
    return m_invoices;
}

QCoro::Task<InvoiceList> InvoiceProvider::fetchByLimit(QString storeID, int offset)
{
    const bool first = offset <= 0;
    if (first && m_loaded && !m_invoices.isEmpty())
        co_return cache();
    // The sales appended to the cache are not part of the stored pages.
    const int from = first ? 0 : std::max(0, offset - m_appended);
    const session_guard::Guard session = session_guard::take(this);
    if (m_reading.contains(from)) {
        // That page is on its way (the dashboard's panel reads the first one
        // too): answer with it once it has come, not with what came before.
        while (m_reading.contains(from) && session)
            co_await qCoro(this, &InvoiceProvider::pageSettled);
        co_return session ? cache() : InvoiceList{};
    }
    m_reading.insert(from);
    const SettledOnExit settled{this};
    QList<QVariantMap> maps;
    std::exception_ptr failure;
    try {
        maps = co_await InvoiceModel::selectByLimit(storeID, from);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!session)
        co_return InvoiceList{}; // its reading mark went with the session
    m_reading.remove(from);
    if (failure)
        std::rethrow_exception(failure);

    const InvoiceList page = setInvoice(maps);
    if (first) {
        m_invoices = page;
        m_loaded = true;
        m_appended = 0;
        notifyListeners();
        co_return cache();
    }
    QSet<QString> held;
    for (const InvoicePtr &invoice : std::as_const(m_invoices))
        held.insert(invoice->invoiceID.value_or(QString()));
    bool added = false;
    for (const InvoicePtr &invoice : page) {
        if (held.contains(invoice->invoiceID.value_or(QString())))
            continue;
        m_invoices.append(invoice);
        added = true;
    }
    if (added)
        notifyListeners();
    co_return cache();
}

QCoro::Task<InvoiceList> InvoiceProvider::search(QString storeID, QString text)
{
    const QList<QVariantMap> maps = co_await InvoiceModel::searchInvoice(storeID, text);
    co_return setInvoice(maps);
}

InvoiceList InvoiceProvider::setInvoice(const QList<QVariantMap> &maps)
{
    InvoiceList invoices;
    invoices.reserve(maps.size());
    for (const QVariantMap &map : maps)
        invoices.append(invoiceOf(map));
    return invoices;
}

QCoro::Task<bool> InvoiceProvider::update(InvoicePtr invoice, Money payment, CustomerPtr customer)
{
    const QVariantMap result = co_await InvoiceModel::update(invoice, payment, customer);
    sales_revision::bump();
    co_return result.value(QStringLiteral("status")).toBool();
}

QCoro::Task<bool> InvoiceProvider::delete_(InvoicePtr invoice, ProductProvider &productProvider)
{
    try {
        co_await InvoiceModel::deleteDB(invoice->storeID.value_or(QString()), *invoice);
    } catch (const DbError &) {
        co_return false;
    }
    sales_revision::bump();
    productProvider.clearAllProducts();
    notifyListeners();
    co_return true;
}

QCoro::Task<QList<QVariantMap>> InvoiceProvider::selectAllForBackup(QString storeID)
{
    const QList<QVariantMap> rows = co_await InvoiceModel::selectAllInvoice(storeID);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> InvoiceProvider::selectAllProductForBackup(QString storeID)
{
    const QList<QVariantMap> rows = co_await InvoiceModel::selectAllProductInvoice(storeID);
    co_return rows;
}

QCoro::Task<record_access::TableSource> InvoiceProvider::backupSource(QString storeID)
{
    const record_access::TableSource source = co_await InvoiceModel::allInvoicesSource(storeID);
    co_return source;
}

QCoro::Task<record_access::TableSource> InvoiceProvider::backupLinesSource(QString storeID)
{
    const record_access::TableSource source = co_await InvoiceModel::allLinesSource(storeID);
    co_return source;
}
