#pragma once

#include "views/statistics/item/row_total.h"
#include "views/statistics/screen/report_screen.h"

#include <QVariantMap>

namespace profit_and_loss {

// A line per sold invoice line (the invoice number, cost price x quantity,
// quantity x selling price), the two totals and "Profit" (difference above 0)
// or "Loss" with the difference of sale less cost.
statistics::Report buildReport(const QList<QVariantMap> &lines);
QCoro::Task<statistics::Report> getGeneralLedger(Providers &providers, QString from, QString to);

// The statement's heading ("Invoice", "Cost Price", "Selling Price"), on
// screen and printed, and the printed statement's total line and closing line.
QStringList buildHeaderRow();
statistics::PdfLine buildTotalRow(const statistics::Report &report, const QString &currency);
statistics::PdfLine buildProfitAndLossRow(const statistics::Report &report,
                                          const QString &currency);

} // namespace profit_and_loss

// The row after the totals: an empty cell, then "Profit" or "Loss" and the
// difference, under the total row's rules.
class ProfitAndLossRow : public statistics::TotalRow
{
    Q_OBJECT
public:
    ProfitAndLossRow(const statistics::Report &report, const QString &currency,
                     QWidget *parent = nullptr);
};

class ProfitAndLossScreen : public ReportScreen
{
    Q_OBJECT
public:
    ProfitAndLossScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

protected:
    QCoro::Task<statistics::Report> compute(QString from, QString to) override;
    void finishPdf(statistics::ReportDocument &document, const QString &currency) const override;
    QWidget *closingRow(const statistics::Report &report, const QString &currency) override;
};
