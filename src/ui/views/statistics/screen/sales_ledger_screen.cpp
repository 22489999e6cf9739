#include "views/statistics/screen/sales_ledger_screen.h"

#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "helper/row_fields.h"
#include "views/statistics/item/row_header.h"

namespace sales_ledger {

statistics::Report buildReport(const QList<QVariantMap> &invoices)
{
    statistics::Report report;
    Money sales;
    Money paid;
    Money due;
    report.lines.reserve(invoices.size() + 2);
    RowFields<4> fields({QStringLiteral("amount"), QStringLiteral("totalPaid"),
                         QStringLiteral("balanceLeft"), QStringLiteral("genInvoiceID")});
    const auto money = [](const QVariant *value) { return value ? Money::parse(*value) : Money(); };
    for (const QVariantMap &row : invoices) {
        const auto [amountValue, paidValue, dueValue, number] = fields.find(row);
        const Money amount = money(amountValue);
        paid += money(paidValue);
        due += money(dueValue);
        sales += amount;
        report.lines.append({(number ? number->toString() : QString()) + QStringLiteral("(Inv.)"),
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
