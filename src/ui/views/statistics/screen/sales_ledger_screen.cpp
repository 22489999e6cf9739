/*
 * Builds the sales ledger report from invoice rows and hands it to the report screen frame. A
 * Ledger takes invoices one at a time: each adds a credit line and grows the running sums of
 * amounts, paid sums and balances left. finish then appends the receivable and cash debit lines,
 * sets both totals and resets the ledger. buildReport runs a Ledger over a list held in memory,
 * while getGeneralLedger feeds it rows as the statistic provider visits the sales of a range; the
 * screen's compute returns that task to the frame.
 */
#include "views/statistics/screen/sales_ledger_screen.h"

#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "helper/row_fields.h"
#include "views/statistics/item/row_header.h"

#include <utility>

namespace sales_ledger {

// The four keys that add looks up in each invoice, in the order it unpacks them.
Ledger::Ledger()
    : m_fields({QStringLiteral("amount"), QStringLiteral("totalPaid"),
                QStringLiteral("balanceLeft"), QStringLiteral("genInvoiceID")})
{
}

void Ledger::add(const QVariantMap &invoice)
{
    const auto money = [](const QVariant *value) {
        return value ? Money::parseHeld(*value) : Money();
    };
    // Each pointer is null when the invoice lacks that key, and the lambda above then gives a
    // default Money.
    const auto [amountValue, paidValue, dueValue, number] = m_fields.find(invoice);
    const Money amount = money(amountValue);
    m_paid += money(paidValue);
    m_due += money(dueValue);
    m_sales += amount;
    m_report.lines.append(
        {(number ? number->toString() : QString()) + QStringLiteral("(Inv.)"), Money(), amount});
}

statistics::Report Ledger::finish()
{
    m_report.lines.append({QStringLiteral("Account Receivable"), m_due, Money()});
    // Example: amounts 100 and 50 with balances 30 and 0 give a receivable of 30 and cash of 120.
    m_report.lines.append({QStringLiteral("Cash"), m_sales - m_due, Money()});
    // With those invoices paying 70 and 50, the debit total is 120 + 30 = 150, matching the credit
    // total of 150.
    m_report.debitTotal = m_paid + m_due;
    m_report.creditTotal = m_sales;
    m_sales = m_paid = m_due = Money();
    // The built report is handed back and an empty one is left, so the same Ledger can start a new
    // report.
    return std::exchange(m_report, {});
}

statistics::Report buildReport(const QList<QVariantMap> &invoices)
{
    Ledger ledger;
    for (const QVariantMap &row : invoices)
        ledger.add(row);
    return ledger.finish();
}

QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString from, QString to)
{
    // Each invoice is added as it is read; the rows themselves are not kept.
    Ledger ledger;
    // The visitor holds the ledger by reference; the co_await below keeps the ledger alive until
    // the read ends.
    const RowVisit add = [&ledger](QVariantMap &row) { ledger.add(row); };
    auto read = providers.statisticProvider().visitSalesInterval(from, to, add);
    co_await read;
    co_return ledger.finish();
}

} // namespace sales_ledger

SalesLedgerScreen::SalesLedgerScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : ReportScreen(providers, std::move(changeRoute),
                   {QStringLiteral("salesLedgerScreen"), QStringLiteral("Sales Ledger"),
                    QStringLiteral(" - Sales Ledger"), QStringLiteral("sales_ledger.pdf"),
                    statistics::HeaderRow::defaultTexts(), statistics::HeaderRow::defaultTexts(),
                    24},
                   parent)
{
}

QCoro::Task<statistics::Report> SalesLedgerScreen::compute(QString from, QString to)
{
    return sales_ledger::getGeneralLedger(m_providers, from, to);
}
