#pragma once

#include "helper/row_fields.h"
#include "views/statistics/screen/report_screen.h"

#include <QVariantMap>

namespace sales_ledger {

// A credit line per invoice ("genInvoiceID" and "(Inv.)", its "amount"), then
// "Account Receivable" (the balances left) and "Cash" (amounts less balances)
// as debits. Debit total: paid plus balances; credit total: the amounts.
// Invoices are added one at a time, in the order of the read.
class Ledger
{
public:
    Ledger();
    void add(const QVariantMap &invoice);
    // The report of the invoices added; the ledger starts again empty.
    statistics::Report finish();

private:
    RowFields<4> m_fields;
    statistics::Report m_report;
    Money m_sales;
    Money m_paid;
    Money m_due;
};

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
