/*
 * Builds the total line as a row of equal-width labels kept in m_cells. The public constructor
 * formats the two totals in the currency and left-aligns the first cell. The protected constructor
 * lays out any texts, for subclasses with a row of their own. applyTheme gives every cell the text
 * colour and puts a 2-pixel rule above each cell but the first.
 */
#include "views/statistics/item/row_total.h"

#include "constants/theme_style.h"
#include "helper/money_format.h"

#include <QHBoxLayout>
#include <QLabel>

namespace statistics {

TotalRow::TotalRow(Money debitTotal, Money creditTotal, const QString &currency, QWidget *parent)
    : TotalRow({QStringLiteral("Total"), money_format::format(debitTotal, currency),
                money_format::format(creditTotal, currency)},
               parent)
{
    // Set only here: a subclass built on the protected constructor names itself.
    setObjectName(QStringLiteral("reportTotalRow"));
    // Runs after the delegated constructor has filled m_cells, so first() exists among the three
    // texts given.
    m_cells.first()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cells.first()->setContentsMargins(8, 0, 0, 0);
}

TotalRow::TotalRow(const QStringList &texts, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < texts.size(); ++i) {
        auto *cell = new QLabel(texts.at(i), this);
        // Cells are named by position: three texts give reportTotalCell0 to reportTotalCell2.
        cell->setObjectName(QStringLiteral("reportTotalCell%1").arg(i));
        cell->setTextFormat(Qt::PlainText);
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumHeight(40);
        theme_style::setFont(cell, 16, 600);
        row->addWidget(cell, 1);
        // Kept in order, so texts() returns the cells as laid out and applyTheme can tell the
        // first cell from the amounts.
        m_cells.append(cell);
    }
}

QStringList TotalRow::texts() const
{
    QStringList texts;
    for (const QLabel *cell : m_cells)
        texts << cell->text();
    return texts;
}

void TotalRow::applyTheme(const ThemeData &theme)
{
    const QString ink = theme_style::css(theme_style::color(theme, theme_style::Role::PaperText));
    // The rule above the amounts uses the table-text colour, not the ink colour.
    const QString rule = theme_style::css(theme_style::color(theme, theme_style::Role::TableText));
    for (int i = 0; i < m_cells.size(); ++i) {
        // The amounts stand under a rule; the first cell has none.
        m_cells.at(i)->setStyleSheet(
            i == 0 ? QStringLiteral("color: %1;").arg(ink)
                   : QStringLiteral("color: %1; border-top: 2px solid %2;").arg(ink, rule));
    }
}

} // namespace statistics
