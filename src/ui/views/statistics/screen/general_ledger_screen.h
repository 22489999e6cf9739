#pragma once

#include "views/statistics/screen/report_screen.h"

#include <QVariantMap>

namespace general_ledger {

// The six accounts from the sales summary ("sales", "due") and the purchase
// summary ("total", "due"); both totals come to purchases plus sales.
statistics::Report buildReport(const QVariantMap &sales, const QVariantMap &purchases);
// Reads the sales summary, then the purchase summary of the store, and builds the report.
QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString storeID,
                                                 QString from, QString to);

} // namespace general_ledger

class GeneralLedgerScreen : public ReportScreen
{
    Q_OBJECT
public:
    GeneralLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

protected:
    QCoro::Task<statistics::Report> compute(QString from, QString to) override;
};
