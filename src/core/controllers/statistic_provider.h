#pragma once

#include "controllers/change_notifier.h"
#include "helper/text_forms.h"
#include "schema/chart_schema.h"
#include "schema/customer_schema.h"
#include "schema/product_schema.h"

#include "helper/db_helper.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class StoreProvider;

// Sales figures of the current store for the dashboard and the reports: a
// summary of a range of days, the products sold in the last month, the
// five-day sales and profit bars and the top customers. Amounts are read
// exactly whether a row holds text or a JSON number.
//
// Four results are cached: the dashboard summary, the most-sold list and the
// two bar series. A cache serves only the local day it was made on and only
// until the next stored sales change (sales_revision); sign-out empties them.
// It never notifies: callers take the results of the calls they make.
class StatisticProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    // The walk-in customer; never among the top customers.
    static const QString kWalkInCustomerID;

    explicit StatisticProvider(StoreProvider *stores = nullptr, QObject *parent = nullptr);

    QVariantMap dashboardSummary;
    QList<ProductSchema> mostSoldProducts;
    QList<ProfitChartSchema> profitBars;
    QList<SalesChartSchema> salesBars;

    // Pass-through reads for the ledgers.
    QCoro::Task<QList<QVariantMap>> selectSalesInterval(QString from, QString to);
    // The rows of selectSalesInterval, each handed to `visit` as it comes
    // and none kept.
    QCoro::Task<> visitSalesInterval(QString from, QString to, RowVisit visit);
    QCoro::Task<QList<QVariantMap>> selectSalesForProfitInterval(QString from, QString to);
    // Cost of the goods sold in the range: sum of costPrice x itemsSelected.
    QCoro::Task<Money> selectAllCostPrice(QString from, QString to);
    // {"total": paid, "sales": amounts, "due": balances, "costPrice": cost},
    // each as exact text ("12.5").
    QCoro::Task<QVariantMap> selectSalesSummaryInterval(QString from, QString to);
    // The summary of the dashboard tiles; cached once its "total" is above 0.
    QCoro::Task<QVariantMap> selectDashboardSalesSummary(QString from, QString to);
    // Products sold from today - 30 to today, most items sold first.
    QCoro::Task<QList<ProductSchema>> selectMostSoldProducts();
    // Five bars, today - 5 to today - 1: selling price x quantity per day.
    QCoro::Task<QList<SalesChartSchema>> getLastFiveDaysTotalSales();
    // Five bars: (selling - cost price) x quantity per day.
    QCoro::Task<QList<ProfitChartSchema>> getLastFiveDaysProfit();
    // Up to five customers by what they paid from today - 28 to today - 1,
    // largest first; not cached. One whose payments add up beyond what money
    // holds comes first, without a totalSpent (shown as "-"); the others stay.
    QCoro::Task<QList<CustomerSchema>> getTopCustomers();

    // Empties the four caches.
    void clearCaches();
    void clearSession() override { clearCaches(); }

    // Tests fix the local day.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    QDate today() const;
    // "Jul 5": the bar label of a day.
    static QString barLabel(const QDate &day);

private:
    QString storeID() const;
    // Drops caches made on another day or before the latest sales change.
    // Answers the cache generation: a result may be cached only while it is
    // still the one its computation started in.
    quint64 freshGeneration();
    // Both charts' five bars, oldest first, from one read of the lines.
    struct FiveDays
    {
        QList<SalesChartSchema> sales;
        QList<ProfitChartSchema> profit;
    };
    QCoro::Task<FiveDays> lastFiveDays();
    // The five-day bars, kept in both caches while still fresh.
    QCoro::Task<FiveDays> fiveDayBars();
    // One chart: its cache while fresh, else both charts read again.
    template<typename Bar>
    QCoro::Task<QList<Bar>> fiveDayChart(QList<Bar> StatisticProvider::*cache,
                                         QList<Bar> FiveDays::*chart);

    QPointer<StoreProvider> m_stores;
    std::function<QDate()> m_today;
    QDate m_cacheDay;
    quint64 m_cacheRevision = 0;
    quint64 m_generation = 0;
};
