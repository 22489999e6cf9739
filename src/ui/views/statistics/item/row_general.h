#pragma once

#include "helper/text_forms.h"
#include "views/statistics/item/report_pdf.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>

namespace statistics {

// One line of a report: its title and its debit and credit amounts.
struct GeneralRow
{
    QString title;
    Money debit;
    Money credit;

    // The three cells as shown: the title, then each amount in the currency
    // format, "-" for an amount that is zero at the currency's decimals.
    QStringList cells(const QString &currency) const;
};

// One line of the printed report, written by the same rule as on screen.
PdfLine buildPDFGeneralRow(const GeneralRow &row, const QString &currency);

// A computed report: the lines between the header and the total row, the
// lines of its PDF (the same lines, but for the purchase ledger's titles),
// the two totals and, for the profit-and-loss statement, its closing line.
struct Report
{
    QList<GeneralRow> lines;
    QList<GeneralRow> pdfLines;
    Money debitTotal;
    Money creditTotal;
    // "Profit" or "Loss" with the difference of the totals.
    std::optional<std::pair<QString, Money>> profitOrLoss;
};

// The report's lines as a three-column table. Cells are written only when
// the view asks for them, so a year of lines shows as soon as it is computed.
class GeneralRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<GeneralRow> rows, const QString &currency);
    void setCurrency(const QString &currency);
    const QList<GeneralRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<GeneralRow> m_rows;
    QString m_currency;
};

// Draws a cell's text wrapped at word boundaries or, for a long number
// without spaces, anywhere, so that nothing is cut off.
class WrappingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace statistics
