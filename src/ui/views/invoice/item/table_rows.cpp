#include "views/invoice/item/table_rows.h"

#include "constants/theme_style.h"
#include "helper/money_format.h"
#include "helper/text_forms.h"
#include "views/invoice/item/line_totals.h"

#include <QHBoxLayout>
#include <QLabel>

namespace invoice {

TableRow::TableRow(const QString &name, const QStringList &texts, int pixelSize, int weight,
                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    const QString ink = theme_style::css(theme_style::color(theme_style::Role::TableText));
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(texts.value(i), this);
        label->setObjectName(QStringLiteral("%1Cell%2").arg(name).arg(i + 1));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
        theme_style::setFont(label, pixelSize, weight);
        if (i == 0)
            label->setFixedWidth(50);
        else if (i == 2)
            label->setFixedWidth(100);
        row->addWidget(label, i % 2 == 1 ? 1 : 0);
        m_cells[i] = label;
    }
}

QString TableRow::text(int column) const
{
    return m_cells[column]->text();
}

HeaderRow::HeaderRow(QWidget *parent)
    : TableRow(QStringLiteral("headerRow"),
               {QStringLiteral("SN."), QStringLiteral("Product Name"), QStringLiteral("Quantity"),
                QStringLiteral("Price")},
               15, 500, parent)
{
}

ProductRow::ProductRow(const ProductSchema &product, int index, const QString &currency,
                       QWidget *parent)
    : TableRow(QStringLiteral("productRow"),
               {QString::number(index), product.productName.value_or(QString()),
                QStringLiteral("x ") + product.itemsSelected.value_or(QString()),
                money_format::format(lineAmount(product).text(), currency)},
               14, 400, parent)
{
}

SubTotalRow::SubTotalRow(const QString &currency, const QString &subTotal, QWidget *parent)
    : TableRow(QStringLiteral("subTotalRow"),
               {QString(), QString(), QStringLiteral("sub total"),
                money_format::format(subTotal, currency)},
               15, 500, parent)
{
    const QString rule =
        QStringLiteral("border-top: 1px solid %1;")
            .arg(theme_style::css(theme_style::color(theme_style::Role::TableText)));
    for (int i : {2, 3})
        cell(i)->setStyleSheet(cell(i)->styleSheet() + rule);
}

TaxRow::TaxRow(const QString &currency, const QString &tax, QWidget *parent)
    : TableRow(
          QStringLiteral("taxRow"),
          {QString(), QString(), QStringLiteral("taxable"), money_format::format(tax, currency)},
          15, 500, parent)
{
    cell(3)->setStyleSheet(cell(3)->styleSheet() + QStringLiteral("border-bottom: 1px solid %1;")
                                                       .arg(theme_style::css(theme_style::color(
                                                           theme_style::Role::TableText))));
}

TotalRow::TotalRow(const QString &currency, const QString &subTotal, const QString &tax,
                   QWidget *parent)
    : TableRow(
          QStringLiteral("totalRow"),
          {QString(), QString(), QStringLiteral("Total"),
           money_format::format((Money::parse(subTotal) + Money::parse(tax)).text(), currency)},
          15, 700, parent)
{
}

} // namespace invoice
