#pragma once

#include "views/statistics/screen/report_screen.h"

#include <QVariantMap>

namespace purchase_ledger {

// A debit line per purchase ("invoiceID" and "(Inv.)" on screen, the bare
// number in the PDF; its "total"), then "Account Payable" (totals less
// amounts paid) and "Capital" (amounts paid) as credits.
statistics::Report buildReport(const QList<QVariantMap> &purchases);
QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString storeID,
                                                 QString from, QString to);

} // namespace purchase_ledger

class PurchaseLedgerScreen : public ReportScreen
{
    Q_OBJECT
public:
    PurchaseLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

protected:
    QCoro::Task<statistics::Report> compute(QString from, QString to) override;
};
