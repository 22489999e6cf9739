#include "views/invoice/item/invoice_table_row.h"

#include "constants/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace invoice {

namespace {
constexpr int kNumberWidth = 50;
constexpr int kQuantityWidth = 112; // "sub total" in the large font and the margins
} // namespace

InvoiceTableRow::InvoiceTableRow(const std::array<QString, 4> &texts, int pointSize, int weight,
                                 Rule rule, QWidget *parent)
    : QWidget(parent)
    , m_rule(rule)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QFont font = this->font();
    font.setPointSize(pointSize);
    font.setWeight(QFont::Weight(weight));
    for (int i = 0; i < 4; ++i) {
        auto *cell = new QLabel(texts[i], this);
        cell->setObjectName(QStringLiteral("cell%1").arg(i));
        cell->setTextFormat(Qt::PlainText); // product names come from outside
        cell->setAlignment(Qt::AlignCenter);
        cell->setWordWrap(i == 1);
        cell->setFont(font);
        cell->setContentsMargins(8, 8, 8, 8);
        cell->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(theme_style::color(theme_style::Role::TableText).name()));
        m_cells[i] = cell;
    }
    m_cells[0]->setFixedWidth(kNumberWidth);
    m_cells[2]->setFixedWidth(kQuantityWidth);
    row->addWidget(m_cells[0]);
    row->addWidget(m_cells[1], 1);
    row->addWidget(m_cells[2]);
    row->addWidget(m_cells[3], 1);
}

QString InvoiceTableRow::text(int cell) const
{
    return m_cells.at(cell)->text();
}

void InvoiceTableRow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_rule == Rule::None)
        return;
    QPainter painter(this);
    painter.setPen(QPen(theme_style::color(theme_style::Role::TableText), 1));
    if (m_rule == Rule::AboveTexts) {
        const int left = m_cells[2]->geometry().left();
        painter.drawLine(left, 0, width(), 0);
    } else {
        const QRect amount = m_cells[3]->geometry();
        painter.drawLine(amount.left(), height() - 1, amount.right(), height() - 1);
    }
}

} // namespace invoice
