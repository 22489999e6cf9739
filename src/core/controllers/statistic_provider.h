#pragma once

#include "controllers/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

// Sales statistics for the dashboard and reports.
// (Interim declarations of the reads the reports make; the holder itself
// comes with the dashboard.)
class StatisticProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    QCoro::Task<QList<QVariantMap>> selectSalesInterval(QString from, QString to);
    QCoro::Task<QVariantMap> selectSalesSummaryInterval(QString from, QString to);
    QCoro::Task<QList<QVariantMap>> selectSalesForProfitInterval(QString from, QString to);
};
