/*
 * Computes the General Ledger from two summaries over a date range and shows it through
 * ReportScreen. getGeneralLedger awaits the sales summary, then the store's purchase summary, and
 * passes both maps to buildReport, which derives capital and cash from them. The screen only
 * supplies its texts and forwards compute to getGeneralLedger with the current store ID.
 */
#include "views/statistics/screen/general_ledger_screen.h"

#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "controllers/statistic_provider.h"
#include "views/statistics/item/row_header.h"

namespace general_ledger {

statistics::Report buildReport(const QVariantMap &sales, const QVariantMap &purchases)
{
    const Money purchaseTotal = Money::parse(purchases.value(QStringLiteral("total")));
    const Money purchaseDue = Money::parse(purchases.value(QStringLiteral("due")));
    const Money salesAmount = Money::parse(sales.value(QStringLiteral("sales")));
    const Money salesDue = Money::parse(sales.value(QStringLiteral("due")));
    // Capital is the part of purchases already paid; cash is the part of sales already collected.
    const Money capital = purchaseTotal - purchaseDue;
    const Money cash = salesAmount - salesDue;

    statistics::Report report;
    report.lines = {
        {QStringLiteral("Capital"), Money(), capital},
        {QStringLiteral("Inventory"), purchaseTotal, Money()},
        {QStringLiteral("Account Payable"), Money(), purchaseDue},
        {QStringLiteral("Sales"), Money(), salesAmount},
        {QStringLiteral("Cash"), cash, Money()},
        {QStringLiteral("Account Receivable"), salesDue, Money()},
    };
    // Both totals come to the purchase total plus sales. Purchases of 1000 with 300 due and sales
    // of 500 with 200 due give capital 700 and cash 300. Debit is 1000 + 300 + 200 = 1500, and
    // credit is 300 + 500 + 700 = 1500.
    report.debitTotal = purchaseTotal + cash + salesDue;
    report.creditTotal = purchaseDue + salesAmount + capital;
    return report;
}

// The arguments are taken by value, so they stay in the coroutine frame across both awaits.
QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString storeID,
                                                 QString from, QString to)
{
    // The purchase summary is asked for only once the sales summary is in.
    auto salesRead = providers.statisticProvider().selectSalesSummaryInterval(from, to);
    const QVariantMap sales = co_await salesRead;
    auto purchaseRead =
        providers.purchaseProvider().selectPurchaseSummaryInterval(storeID, from, to);
    const QVariantMap purchases = co_await purchaseRead;
    co_return buildReport(sales, purchases);
}

} // namespace general_ledger

GeneralLedgerScreen::GeneralLedgerScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : ReportScreen(providers, std::move(changeRoute),
                   {QStringLiteral("generalLedgerScreen"), QStringLiteral("General Ledger"),
                    QStringLiteral(" - General Ledger"), QStringLiteral("general_ledger.pdf"),
                    statistics::HeaderRow::defaultTexts(), statistics::HeaderRow::defaultTexts(),
                    24},
                   parent)
{
}

QCoro::Task<statistics::Report> GeneralLedgerScreen::compute(QString from, QString to)
{
    // The store ID is read once, when the computation starts.
    return general_ledger::getGeneralLedger(m_providers, storeID(), from, to);
}
