#include "views/statistics/screen/sales_ledger_screen.h"

#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "views/statistics/item/row_header.h"

namespace sales_ledger {

statistics::Report buildReport(const QList<QVariantMap> &invoices)
{
    statistics::Report report;
    Money sales;
    Money paid;
    Money due;
    report.lines.reserve(invoices.size() + 2);
    for (const QVariantMap &row : invoices) {
        const Money amount = Money::parse(row.value(QStringLiteral("amount")));
        paid += Money::parse(row.value(QStringLiteral("totalPaid")));
        due += Money::parse(row.value(QStringLiteral("balanceLeft")));
        sales += amount;
        report.lines.append(
            {row.value(QStringLiteral("genInvoiceID")).toString() + QStringLiteral("(Inv.)"),
             Money(), amount});
    }
    report.lines.append({QStringLiteral("Account Receivable"), due, Money()});
    report.lines.append({QStringLiteral("Cash"), sales - due, Money()});
    report.debitTotal = paid + due;
    report.creditTotal = sales;
    return report;
}

QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString from, QString to)
{
    auto read = providers.statisticProvider().selectSalesInterval(from, to);
    const QList<QVariantMap> invoices = co_await read;
    co_return buildReport(invoices);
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
