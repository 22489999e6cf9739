/*
 * Turns report lines into what the table and the PDF show. GeneralRow::cells formats a line for
 * print. GeneralRowModel keeps the raw lines with a currency and formats each cell only when the
 * view asks, so a change of currency only repaints the two amount columns. WrappingCellDelegate
 * has the style paint a cell with no text, then draws the text itself with wrapping so that long
 * titles break across lines.
 */
#include "views/statistics/item/row_general.h"

#include "helper/money_format.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

namespace statistics {

QStringList GeneralRow::cells(const QString &currency) const
{
    return {title, money_format::formatOrDash(debit, currency),
            money_format::formatOrDash(credit, currency)};
}

PdfLine buildPDFGeneralRow(const GeneralRow &row, const QString &currency)
{
    return {row.cells(currency)};
}

void GeneralRowModel::setRows(QList<GeneralRow> rows, const QString &currency)
{
    // A model reset, not row inserts: the whole list is replaced at once, so any view drops every
    // index it held.
    beginResetModel();
    m_rows = std::move(rows);
    m_currency = currency;
    endResetModel();
}

void GeneralRowModel::setCurrency(const QString &currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    // Only columns 1 and 2 hold amounts, and titles do not depend on the currency. With no rows,
    // index(-1, 2) would be invalid, so nothing is signalled.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 1), index(m_rows.size() - 1, 2));
}

int GeneralRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GeneralRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant GeneralRowModel::data(const QModelIndex &index, int role) const
{
    // A row past the end of the list yields an empty QVariant instead of an out-of-range access.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const GeneralRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == 0)
            return row.title;
        // Any column but 0 and 1 reads as credit; columnCount keeps the view to columns 0 to 2.
        return money_format::formatOrDash(index.column() == 1 ? row.debit : row.credit, m_currency);
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return {};
    }
}

void WrappingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // A mark such as "(Inv.)" goes to the next line whole: a zero-width space
    // before it is a place to break.
    const QString text = QString(cell.text).replace(QLatin1Char('('), QStringLiteral("\u200B("));
    // The text is blanked so the style paints only the background, selection and focus; the
    // wrapped text is drawn over them below.
    cell.text.clear();
    const QWidget *view = option.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

    QTextOption wrap(Qt::Alignment(cell.displayAlignment));
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // save and restore keep the font and pen set here from reaching the next cell the view paints.
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(QPalette::Text));
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    // A 4-pixel inset on each side. The alignment from initStyleOption keeps amounts centred and
    // titles left-aligned: "1234(Inv.)" becomes "1234", a zero-width space and "(Inv.)", and in a
    // narrow cell "(Inv.)" moves whole to the second line.
    painter->drawText(QRectF(area.adjusted(4, 0, -4, 0)), text, wrap);
    painter->restore();
}

} // namespace statistics
