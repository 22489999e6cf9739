/*
 * Builds the dashboard figures for the store that the StoreProvider currently has selected: sales
 * summaries, the most sold products, five-day sales and profit bars, and the top customers. Sums
 * use Money so that they stay exact, and the summaries are answered as text. Results are cached in
 * public members. freshGeneration empties those caches whenever the day or the sales revision has
 * changed, and each clearing raises m_generation. A load keeps its result in a cache only if, when
 * it resumes, its session guard is still current and the generation it started with has not
 * changed.
 */
#include "controllers/statistic_provider.h"

#include "controllers/session_guard.h"
#include "controllers/store_provider.h"
#include "helper/sales_revision.h"
#include "helper/text_forms.h"
#include "models/statistic_model.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

// Sales made to this customer ID are left out of the top customers.
const QString StatisticProvider::kWalkInCustomerID =
    QStringLiteral("1c973630a00311eb9497f785aa161222");

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

QString dayText(const QDate &day)
{
    return day.toString(kDay);
}

// Whether a time follows the text's first ten characters, as in a date and
// time.
bool timeFollowsDay(const QString &text)
{
    // True when the text has more than ten characters and the eleventh is a space or 'T'. A bare
    // "yyyy-MM-dd" gives false.
    return text.size() > kDay.size() &&
           (text.at(kDay.size()) == QLatin1Char(' ') || text.at(kDay.size()) == QLatin1Char('T'));
}

// The day a line was recorded on: "yyyy-MM-dd", alone or starting a date
// and time ("2024-03-02 10:00:00", "2024-03-02T10:00:00.000Z"). Invalid
// when the text starts with no such day.
QDate recordedDay(const QString &text)
{
    // Longer text with no time separator after the day gives an invalid date rather than a date
    // read from its first ten characters.
    if (text.size() > kDay.size() && !timeFollowsDay(text))
        return {};
    return QDate::fromString(text.left(kDay.size()), kDay);
}

QVariantMap emptySummary()
{
    // Every figure starts as the text of a zero Money.
    const QString none = Money().text();
    return {{QStringLiteral("total"), none},
            {QStringLiteral("sales"), none},
            {QStringLiteral("due"), none},
            {QStringLiteral("costPrice"), none}};
}

std::optional<QString> textOf(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    // A missing or null field leaves the optional unset instead of holding empty text.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return textform::of(value);
}

Money quantityOf(const QVariantMap &row)
{
    return Money::parseHeld(row.value(QStringLiteral("itemsSelected")));
}

// How many equal rows a grouped local row stands for; 1 for a service row.
qint64 countOf(const QVariantMap &row)
{
    // A row without "n" counts once.
    const auto n = row.constFind(QStringLiteral("n"));
    return n == row.constEnd() ? 1 : textform::toInt(*n, 1);
}

// A customer's payments ranked: a sum beyond what money holds (none) above any other.
bool above(const std::optional<Money> &a, const std::optional<Money> &b)
{
    // If either sum is none, a ranks above b only when a is none and b is not, so two nones are
    // equal. Otherwise the larger sum ranks first.
    if (!a || !b)
        return !a && b;
    return *a > *b;
}

} // namespace

StatisticProvider::StatisticProvider(StoreProvider *stores, QObject *parent)
    : ChangeNotifier(parent)
    , dashboardSummary(emptySummary())
    , m_stores(stores)
{
}

QDate StatisticProvider::today() const
{
    // m_today, when it is set, takes the place of the system date.
    return m_today ? m_today() : QDate::currentDate();
}

QString StatisticProvider::barLabel(const QDate &day)
{
    // The labels use a fixed English (US) locale, for example "Mar 2", whatever the system
    // language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM d"));
}

QString StatisticProvider::storeID() const
{
    // With no StoreProvider or no selected store, the ID is empty.
    if (!m_stores || !m_stores->store)
        return {};
    return m_stores->store->storeID.value_or(QString());
}

void StatisticProvider::clearCaches()
{
    dashboardSummary = emptySummary();
    mostSoldProducts.clear();
    profitBars.clear();
    salesBars.clear();
    // Raising the generation makes every load already under way drop its result instead of caching
    // it.
    ++m_generation;
}

quint64 StatisticProvider::freshGeneration()
{
    const QDate day = today();
    const quint64 revision = sales_revision::current();
    // The first call on a new day, or the first call after a sale or delete has bumped the
    // revision, clears every cache.
    if (day != m_cacheDay || revision != m_cacheRevision) {
        clearCaches();
        m_cacheDay = day;
        m_cacheRevision = revision;
    }
    return m_generation;
}

QCoro::Task<QList<QVariantMap>> StatisticProvider::selectSalesInterval(QString from, QString to)
{
    StatisticModel model(storeID());
    co_return co_await model.selectSalesInterval(from, to);
}

QCoro::Task<> StatisticProvider::visitSalesInterval(QString from, QString to, RowVisit visit)
{
    StatisticModel model(storeID());
    // The visit is moved into the model's read, and the task finishes when that read does.
    auto read = model.visitSalesInterval(from, to, std::move(visit));
    co_await read;
}

QCoro::Task<QList<QVariantMap>> StatisticProvider::selectSalesForProfitInterval(QString from,
                                                                                QString to)
{
    StatisticModel model(storeID());
    co_return co_await model.selectSalesForProfitInterval(from, to);
}

QCoro::Task<Money> StatisticProvider::selectAllCostPrice(QString from, QString to)
{
    StatisticModel model(storeID());
    const QList<QVariantMap> rows = co_await model.selectAllCostPrice(from, to);
    Money cost;
    for (const QVariantMap &row : rows)
        cost += Money::parseHeld(row.value(QStringLiteral("costPrice"))).times(quantityOf(row)) *
                countOf(row);
    co_return cost;
}

QCoro::Task<QVariantMap> StatisticProvider::selectSalesSummaryInterval(QString from, QString to)
{
    StatisticModel model(storeID());
    const QList<QVariantMap> rows = co_await model.selectSalesAmounts(from, to);
    // The cost is read after the amounts, as a second query for the same interval.
    const Money costPrice = co_await selectAllCostPrice(from, to);
    Money total;
    Money sales;
    Money due;
    for (const QVariantMap &row : rows) {
        const qint64 n = countOf(row);
        due += Money::parseHeld(row.value(QStringLiteral("balanceLeft"))) * n;
        total += Money::parseHeld(row.value(QStringLiteral("totalPaid"))) * n;
        sales += Money::parseHeld(row.value(QStringLiteral("amount"))) * n;
    }
    // As exact text: a double holds no more than every other fils near the
    // top of money's range.
    co_return QVariantMap{{QStringLiteral("total"), total.text()},
                          {QStringLiteral("sales"), sales.text()},
                          {QStringLiteral("due"), due.text()},
                          {QStringLiteral("costPrice"), costPrice.text()}};
}

QCoro::Task<QVariantMap> StatisticProvider::selectDashboardSalesSummary(QString from, QString to)
{
    const session_guard::Guard session = session_guard::take(this);
    const quint64 generation = freshGeneration();
    // A cached summary is reused only when its total is above zero. A zero total, whether left by
    // clearCaches or from a store with no sales, is queried again on each call.
    if (Money::parse(dashboardSummary.value(QStringLiteral("total"))) > Money()) {
        // co_return hands over this local copy, so the cached map itself stays in place.
        auto copy = dashboardSummary;
        co_return copy;
    }
    QVariantMap summary = co_await selectSalesSummaryInterval(from, to);
    // The summary is kept only if no sign-out and no cache clearing happened while it loaded; the
    // caller gets it either way.
    if (session && freshGeneration() == generation)
        dashboardSummary = summary;
    co_return summary;
}

QCoro::Task<QList<ProductSchema>> StatisticProvider::selectMostSoldProducts()
{
    const session_guard::Guard session = session_guard::take(this);
    const quint64 generation = freshGeneration();
    if (!mostSoldProducts.isEmpty()) {
        auto copy = mostSoldProducts;
        co_return copy;
    }
    // The window runs from 30 days before today through today.
    const QDate day = today();
    StatisticModel model(storeID());
    const QList<QVariantMap> rows =
        co_await model.selectMostSoldProducts(dayText(day.addDays(-30)), dayText(day));

    QList<ProductSchema> products;
    QList<qint64> quantities;
    QHash<QString, qsizetype> indexOf;
    // Rows of the same product are merged: the first row supplies the name and prices, and the
    // quantities are added up.
    for (const QVariantMap &row : rows) {
        const QString id = textform::of(row.value(QStringLiteral("productID")));
        const qint64 quantity = textform::toInt(row.value(QStringLiteral("itemsSelected")));
        const auto found = indexOf.constFind(id);
        if (found != indexOf.constEnd()) {
            quantities[*found] += quantity;
            continue;
        }
        ProductSchema product;
        product.productID = id;
        product.productName = textOf(row, QStringLiteral("productName"));
        product.costPrice = textOf(row, QStringLiteral("costPrice"));
        product.sellingPrice = textOf(row, QStringLiteral("sellingPrice"));
        product.tax = textOf(row, QStringLiteral("tax"));
        product.dateRecord = textOf(row, QStringLiteral("dateRecord"));
        indexOf.insert(id, products.size());
        products.append(product);
        quantities.append(quantity);
    }
    QList<qsizetype> order(products.size());
    std::iota(order.begin(), order.end(), 0);
    // Most sold comes first, and ties keep their first-seen order. Quantities [4, 9, 4] give the
    // order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return quantities[a] > quantities[b]; });
    QList<ProductSchema> sorted;
    for (const qsizetype i : order) {
        ProductSchema product = products[i];
        product.itemsSelected = textform::ofInt(quantities[i]);
        sorted.append(product);
    }
    // An empty result is not cached, so the next call queries again.
    if (!sorted.isEmpty() && session && freshGeneration() == generation)
        mostSoldProducts = sorted;
    co_return sorted;
}

QCoro::Task<StatisticProvider::FiveDays> StatisticProvider::lastFiveDays()
{
    const QDate day = today();
    StatisticModel model(storeID());
    // The rows are read from six days before today through yesterday; the bars below cover five
    // days back through yesterday.
    const QList<QVariantMap> rows = co_await model.selectSalesForProfitInterval(
        dayText(day.addDays(-6)), dayText(day.addDays(-1)));
    // Both charts come from the same lines: one read, one pass.
    QHash<QDate, QPair<Money, Money>> sums; // day: (sales, profit)
    // Reading a day from its text is slow next to the sums: each day is read
    // once. A date and time is kept by its day, which the day's other times
    // share; any other text by itself, so that "2024-03-01x" (no day) and
    // "2024-03-01" never share an entry.
    QHash<QString, QDate> days;
    for (const QVariantMap &row : rows) {
        QString text = textform::of(row.value(QStringLiteral("dateRecord")));
        // A date and time is cut to its first ten characters, so every time of one day shares one
        // key.
        if (timeFollowsDay(text))
            text.truncate(kDay.size());
        auto recorded = days.constFind(text);
        if (recorded == days.constEnd())
            recorded = days.insert(text, recordedDay(text));
        const Money quantity = quantityOf(row);
        const Money selling = Money::parseHeld(row.value(QStringLiteral("sellingPrice")));
        const Money cost = Money::parseHeld(row.value(QStringLiteral("costPrice")));
        // Text that holds no day is summed under an invalid date, which no bar ever looks up.
        auto &sum = sums[*recorded];
        // Sales add selling × quantity and profit adds (selling − cost) × quantity. With selling
        // 5, cost 3 and quantity 2, that is 10 and 4.
        sum.first += selling.times(quantity);
        sum.second += (selling - cost).times(quantity);
    }
    FiveDays bars;
    // The oldest day comes first, so the last bar is yesterday.
    for (int back = 5; back >= 1; --back) {
        const QString label = barLabel(day.addDays(-back));
        const auto sum = sums.constFind(day.addDays(-back));
        const bool none = sum == sums.constEnd();
        // A day without sales is 0, which the chart draws as no bar (a 0.01
        // stand-in made the scale 0 to 0.01 and the bar full height).
        bars.sales.append({label, none ? 0.0 : sum->first.toDouble()});
        bars.profit.append({label, none ? 0.0 : sum->second.toDouble()});
    }
    co_return bars;
}

QCoro::Task<StatisticProvider::FiveDays> StatisticProvider::fiveDayBars()
{
    const session_guard::Guard session = session_guard::take(this);
    const quint64 generation = freshGeneration();
    // One read fills both charts, so the sales and profit caches always come from the same lines.
    FiveDays bars = co_await lastFiveDays();
    // Kept only while no newer sale and no sign-out came in meanwhile.
    if (session && freshGeneration() == generation) {
        salesBars = bars.sales;
        profitBars = bars.profit;
    }
    co_return bars;
}

template<typename Bar>
QCoro::Task<QList<Bar>> StatisticProvider::fiveDayChart(QList<Bar> StatisticProvider::*cache,
                                                        QList<Bar> FiveDays::*chart)
{
    // Called first so that a cache left from an earlier day, or from before a sale, is cleared
    // before it is checked.
    freshGeneration();
    if (!(this->*cache).isEmpty()) {
        auto copy = this->*cache;
        co_return copy;
    }
    // An empty cache loads both charts through fiveDayBars, and only the chart that was asked for
    // is returned.
    const FiveDays bars = co_await fiveDayBars();
    co_return bars.*chart;
}

QCoro::Task<QList<SalesChartSchema>> StatisticProvider::getLastFiveDaysTotalSales()
{
    return fiveDayChart(&StatisticProvider::salesBars, &FiveDays::sales);
}

QCoro::Task<QList<ProfitChartSchema>> StatisticProvider::getLastFiveDaysProfit()
{
    return fiveDayChart(&StatisticProvider::profitBars, &FiveDays::profit);
}

QCoro::Task<QList<CustomerSchema>> StatisticProvider::getTopCustomers()
{
    const QDate day = today();
    StatisticModel model(storeID());
    // The window covers the 28 days before today and leaves today out.
    const QList<QVariantMap> rows =
        co_await model.selectSalesInterval(dayText(day.addDays(-28)), dayText(day.addDays(-1)));
    QList<CustomerSchema> customers;
    QList<std::optional<Money>> spent; // none: beyond what money holds
    QHash<QString, qsizetype> indexOf;
    for (const QVariantMap &row : rows) {
        const QVariantMap customer = row.value(QStringLiteral("customer")).toMap();
        const QString id = textform::of(customer.value(QStringLiteral("customerID")));
        // Rows with the walk-in ID, an empty ID or the text "null" name no customer who can be
        // ranked.
        if (id == kWalkInCustomerID || id.isEmpty() || id == QLatin1String("null"))
            continue;
        const std::optional<Money> paid = Money::parseShown(row.value(QStringLiteral("totalPaid")));
        const auto found = indexOf.constFind(id);
        if (found != indexOf.constEnd()) {
            std::optional<Money> &sum = spent[*found];
            // Once an addition overflows or any payment is none, the sum becomes none and stays
            // none.
            sum = sum && paid ? sum->checkedAdd(*paid) : std::nullopt;
            continue;
        }
        CustomerSchema record;
        record.customerID = id;
        record.name = textOf(customer, QStringLiteral("name"));
        record.email = textOf(customer, QStringLiteral("email"));
        indexOf.insert(id, customers.size());
        customers.append(record);
        spent.append(paid);
    }
    QList<qsizetype> order(customers.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return above(spent[a], spent[b]); });
    QList<CustomerSchema> top;
    for (const qsizetype i : order) {
        // At most five customers are returned.
        if (top.size() == 5)
            break;
        CustomerSchema record = customers[i];
        // A customer whose sum is none keeps totalSpent unset.
        if (spent[i])
            record.totalSpent = spent[i]->text();
        top.append(record);
    }
    co_return top;
}
