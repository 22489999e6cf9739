/*
 * Three of the statistic reads, each throwing std::runtime_error("not available") as soon as its
 * body runs; the co_return after each throw only makes the body a coroutine.
 */
#include "controllers/statistic_provider.h"

#include <stdexcept>

QCoro::Task<QList<QVariantMap>> StatisticProvider::selectSalesInterval(QString, QString)
{
    throw std::runtime_error("not available");
    co_return {};
}

QCoro::Task<QVariantMap> StatisticProvider::selectSalesSummaryInterval(QString, QString)
{
    throw std::runtime_error("not available");
    co_return {};
}

QCoro::Task<QList<QVariantMap>> StatisticProvider::selectSalesForProfitInterval(QString, QString)
{
    throw std::runtime_error("not available");
    co_return {};
}
