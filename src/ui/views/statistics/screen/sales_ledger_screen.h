#pragma once

#include "views/statistics/screen/report_screen.h"

#include <QVariantMap>

namespace sales_ledger {

// A credit line per invoice ("genInvoiceID" and "(Inv.)", its "amount"), then
// "Account Receivable" (the balances left) and "Cash" (amounts less balances)
// as debits. Debit total: paid plus balances; credit total: the amounts.
statistics::Report buildReport(const QList<QVariantMap> &invoices);
QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString from, QString to);

} // namespace sales_ledger

class SalesLedgerScreen : public ReportScreen
{
    Q_OBJECT
public:
    SalesLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

protected:
    QCoro::Task<statistics::Report> compute(QString from, QString to) override;
};
