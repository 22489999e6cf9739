/*
 * Computes a store's purchase ledger over a range and shows it through ReportScreen. buildReport
 * lists every purchase as a debit and balances the debits with two credit lines. It also keeps a
 * second list for the PDF, where invoice numbers stand without their screen mark. The screen
 * forwards compute with the current store ID.
 */
#include "views/statistics/screen/purchase_ledger_screen.h"

#include "controllers/providers.h"
#include "controllers/purchase_provider.h"
#include "views/statistics/item/row_header.h"

namespace purchase_ledger {

statistics::Report buildReport(const QList<QVariantMap> &purchases)
{
    statistics::Report report;
    Money total;
    Money paid;
    // Two more than the number of purchases, for the Account Payable and Capital lines appended
    // after the loop.
    report.lines.reserve(purchases.size() + 2);
    report.pdfLines.reserve(purchases.size() + 2);
    for (const QVariantMap &row : purchases) {
        const Money purchaseTotal = Money::parseHeld(row.value(QStringLiteral("total")));
        paid += Money::parseHeld(row.value(QStringLiteral("amountPaid")));
        total += purchaseTotal;
        const QString invoice = row.value(QStringLiteral("invoiceID")).toString();
        // The "(Inv.)" mark is where WrappingCellDelegate lets a long title break.
        report.lines.append({invoice + QStringLiteral("(Inv.)"), purchaseTotal, Money()});
        report.pdfLines.append({invoice, purchaseTotal, Money()});
    }
    // Purchases totalling 100 and 50, with 80 and 50 paid, give total 150, paid 130 and due 20.
    const Money due = total - paid;
    const QList<statistics::GeneralRow> closing{
        {QStringLiteral("Account Payable"), Money(), due},
        {QStringLiteral("Capital"), Money(), paid},
    };
    // Both lists end with the same two closing lines, so the PDF list is never empty and writePdf
    // prints it.
    report.lines += closing;
    report.pdfLines += closing;
    report.debitTotal = total;
    // paid + due equals total, so the two totals match: 130 + 20 = 150.
    report.creditTotal = paid + due;
    return report;
}

QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString storeID,
                                                 QString from, QString to)
{
    auto read = providers.purchaseProvider().selectPurchaseInterval(storeID, from, to);
    const QList<QVariantMap> purchases = co_await read;
    co_return buildReport(purchases);
}

} // namespace purchase_ledger

PurchaseLedgerScreen::PurchaseLedgerScreen(Providers &providers, ChangeRoute changeRoute,
                                           QWidget *parent)
    : ReportScreen(providers, std::move(changeRoute),
                   {QStringLiteral("purchaseLedgerScreen"),
                    QStringLiteral("Purchase Ledger"),
                    QStringLiteral(" - Purchase Ledger"),
                    QStringLiteral("purchase_ledger.pdf"),
                    {QStringLiteral("Invoice"), QStringLiteral("Debit"), QStringLiteral("Credit")},
                    statistics::HeaderRow::defaultTexts(),
                    24},
                   parent)
{
}

QCoro::Task<statistics::Report> PurchaseLedgerScreen::compute(QString from, QString to)
{
    return purchase_ledger::getGeneralLedger(m_providers, storeID(), from, to);
}
