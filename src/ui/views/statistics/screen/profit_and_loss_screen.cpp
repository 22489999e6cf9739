/*
 * Builds the profit-and-loss statement from the sales lines of a range. buildReport turns each
 * line into a cost and a sale amount, sums them and labels the difference. On screen, closingRow
 * adds a ProfitAndLossRow under the totals. In the PDF, finishPdf adds a ruled total line and the
 * same closing line. Both take their cells from buildProfitAndLossRow, so screen and print agree.
 */
#include "views/statistics/screen/profit_and_loss_screen.h"

#include "controllers/providers.h"
#include "controllers/statistic_provider.h"
#include "helper/money_format.h"

namespace profit_and_loss {

statistics::Report buildReport(const QList<QVariantMap> &lines)
{
    statistics::Report report;
    report.lines.reserve(lines.size());
    for (const QVariantMap &line : lines) {
        const Money quantity = Money::parseHeld(line.value(QStringLiteral("itemsSelected")));
        const Money cost =
            Money::parseHeld(line.value(QStringLiteral("costPrice"))).times(quantity);
        const Money sale =
            quantity.times(Money::parseHeld(line.value(QStringLiteral("sellingPrice"))));
        report.debitTotal += cost;
        report.creditTotal += sale;
        report.lines.append({line.value(QStringLiteral("genInvoiceID")).toString(), cost, sale});
    }
    // Sale less cost: for the line above, 90 − 60 = 30, labelled Profit.
    const Money difference = report.creditTotal - report.debitTotal;
    // Only a difference above zero is Profit. A zero difference is labelled Loss, and a loss keeps
    // its negative sign in the amount.
    report.profitOrLoss = {difference > Money() ? QStringLiteral("Profit") : QStringLiteral("Loss"),
                           difference};
    return report;
}

QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString from, QString to)
{
    auto read = providers.statisticProvider().selectSalesForProfitInterval(from, to);
    const QList<QVariantMap> lines = co_await read;
    co_return buildReport(lines);
}

QStringList buildHeaderRow()
{
    return {QStringLiteral("Invoice"), QStringLiteral("Cost Price"),
            QStringLiteral("Selling Price")};
}

statistics::PdfLine buildTotalRow(const statistics::Report &report, const QString &currency)
{
    return {{QStringLiteral("Total"), money_format::format(report.debitTotal, currency),
             money_format::format(report.creditTotal, currency)}};
}

statistics::PdfLine buildProfitAndLossRow(const statistics::Report &report, const QString &currency)
{
    // A report without a closing line prints Loss with a zero amount.
    const auto result = report.profitOrLoss.value_or(std::pair{QStringLiteral("Loss"), Money()});
    // The empty first cell puts the label under the debit column and the amount under the credit
    // column; the label itself is not formatted.
    return {{QString(), result.first, money_format::format(result.second, currency)}};
}

} // namespace profit_and_loss

ProfitAndLossRow::ProfitAndLossRow(const statistics::Report &report, const QString &currency,
                                   QWidget *parent)
    : statistics::TotalRow(profit_and_loss::buildProfitAndLossRow(report, currency).cells, parent)
{
    setObjectName(QStringLiteral("profitAndLossRow"));
}

ProfitAndLossScreen::ProfitAndLossScreen(Providers &providers, ChangeRoute changeRoute,
                                         QWidget *parent)
    : ReportScreen(providers, std::move(changeRoute),
                   {QStringLiteral("profitAndLossScreen"),
                    QStringLiteral("Profit and Loss Account"),
                    QStringLiteral(" - Profit And Loss Account"), QStringLiteral("profit_loss.pdf"),
                    profit_and_loss::buildHeaderRow(), profit_and_loss::buildHeaderRow(), 16},
                   parent)
{
}

QCoro::Task<statistics::Report> ProfitAndLossScreen::compute(QString from, QString to)
{
    return profit_and_loss::getGeneralLedger(m_providers, from, to);
}

void ProfitAndLossScreen::finishPdf(statistics::ReportDocument &document,
                                    const QString &currency) const
{
    // Replaces the base total line with the same texts, then adds the rules and the closing line
    // that the base leaves out.
    document.total = profit_and_loss::buildTotalRow(report(), currency);
    document.totalRules = true;
    document.closing = profit_and_loss::buildProfitAndLossRow(report(), currency);
}

QWidget *ProfitAndLossScreen::closingRow(const statistics::Report &report, const QString &currency)
{
    // The row is created without a parent; showReport adds it to the closing layout and deletes it
    // when the next report or failure is shown.
    return new ProfitAndLossRow(report, currency);
}
