#include "views/purchases/item/purchase_rows.h"

#include "constants/theme_style.h"
#include "controllers/product_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/money_format.h"

#include <QLabel>
#include <QPointer>

namespace purchases {

namespace {

QString money(const std::optional<Money> &amount, const QString &currency)
{
    return money_format::formatHeld(amount, currency);
}

// The due as the sheet shows it, after a minus: "-" alone when it is beyond
// what money holds.
QString dueText(const std::optional<Money> &amount, const QString &currency)
{
    if (!amount)
        return QStringLiteral("-");
    return QStringLiteral("-") + money(*amount < Money() ? Money() - *amount : *amount, currency);
}

} // namespace

HeaderRow::HeaderRow(QWidget *parent)
    : InvoiceTableRow({QStringLiteral("SN."), QStringLiteral("Product"), QStringLiteral("Quantity"),
                       QStringLiteral("Price")},
                      15, 500, Rule::None, parent)
{
    setObjectName(QStringLiteral("headerRow"));
    theme_style::setBackground(this, theme_style::color(theme_style::Role::TableHeading));
}

ProductRow::ProductRow(const QString &productID, const PurchaseProductSchema &line,
                       const QString &currency, int position, QWidget *parent)
    : InvoiceTableRow({QString::number(position), QString(),
                       QStringLiteral("x ") + line.quantity.value_or(QString()),
                       money(Money::parseShown(line.costPrice.value_or(QString())), currency)},
                      14, 400, Rule::None, parent)
{
    setObjectName(QStringLiteral("productRow"));
    new ProductName(line, productID, cell(1));
}

ProductName::ProductName(const PurchaseProductSchema &line, const QString &productID, QLabel *cell)
    : QObject(cell)
    , m_cell(cell)
    , m_products(std::make_unique<ProductProvider>())
{
    setObjectName(QStringLiteral("productName"));
    fireAndForget(load(productID, line.storeID.value_or(QString())), "purchase line product");
}

ProductName::~ProductName() = default;

QCoro::Task<> ProductName::load(QString productID, QString storeID)
{
    QPointer<ProductName> self(this);
    ProductPtr product;
    try {
        product = co_await m_products->getProduct(productID, storeID);
    } catch (const std::exception &) {
        // A product that is gone leaves the cell empty.
    }
    if (!self)
        co_return;
    m_loading = false;
    if (product)
        m_cell->setText(product->productName.value_or(QString()));
}

SubTotalRow::SubTotalRow(const QString &currency, const std::optional<Money> &amount,
                         QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("sub total"), money(amount, currency)},
                      15, 500, Rule::AboveTexts, parent)
{
    setObjectName(QStringLiteral("subTotalRow"));
}

TaxRow::TaxRow(const QString &currency, const std::optional<Money> &amount, QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("taxable"), money(amount, currency)},
                      15, 500, Rule::None, parent)
{
    setObjectName(QStringLiteral("taxRow"));
}

DueRow::DueRow(const QString &currency, const std::optional<Money> &amount,
               const QColor &errorColor, QWidget *parent)
    : InvoiceTableRow({QString(), QString(), QStringLiteral("Due"), dueText(amount, currency)}, 15,
                      500, Rule::BelowAmount, parent)
{
    setObjectName(QStringLiteral("dueRow"));
    cell(3)->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme_style::css(errorColor)));
}

TotalRow::TotalRow(const QString &currency, const std::optional<Money> &amountPaid,
                   const std::optional<Money> &tax, QWidget *parent)
    : InvoiceTableRow(
          {QString(), QString(), QStringLiteral("Total"),
           money(tax && amountPaid ? amountPaid->checkedAdd(*tax) : std::nullopt, currency)},
          15, 700, Rule::None, parent)
{
    setObjectName(QStringLiteral("totalRow"));
}

} // namespace purchases
