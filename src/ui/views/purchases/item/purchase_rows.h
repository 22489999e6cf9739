#pragma once

#include "helper/text_forms.h"
#include "schema/purchase_product_schema.h"
#include "views/invoice/item/invoice_table_row.h"

#include <QCoro/QCoroTask>

class ProductProvider;

// The rows of the purchase sheet's table, laid out as the invoice's: "SN.",
// the product, the quantity and the price. Amounts are in the store's currency.
namespace purchases {

// "SN.", "Product", "Quantity", "Price" on a grey ground.
class HeaderRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    explicit HeaderRow(QWidget *parent = nullptr);
};

// One purchased line: its number from 1, the product's name (filled in
// when it arrives), "x " and the quantity as stored, and the unit cost.
class ProductRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    ProductRow(const QString &productID, const PurchaseProductSchema &line, const QString &currency,
               int position, QWidget *parent = nullptr);
};

// The name cell of a line: asks a product holder of its own for the product
// once; shows nothing while it waits and when the product is gone.
class ProductName : public QObject
{
    Q_OBJECT
public:
    ProductName(const PurchaseProductSchema &line, const QString &productID, QLabel *cell);
    ~ProductName() override;

    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<> load(QString productID, QString storeID);

    QLabel *m_cell;
    std::unique_ptr<ProductProvider> m_products;
    bool m_loading = true;
};

// The amounts of these rows are none when the stored amount, or a sum it
// takes part in, is beyond what money holds: they show "-", never 0.

// "sub total" and the purchase's total, with a rule above.
class SubTotalRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    SubTotalRow(const QString &currency, const std::optional<Money> &amount,
                QWidget *parent = nullptr);
};

// "taxable" and the sum of the lines' tax.
class TaxRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    TaxRow(const QString &currency, const std::optional<Money> &amount, QWidget *parent = nullptr);
};

// "Due" and "-" with the amount still owed (its size), in the error colour,
// with a rule below.
class DueRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    DueRow(const QString &currency, const std::optional<Money> &amount, const QColor &errorColor,
           QWidget *parent = nullptr);
};

// "Total": what was paid plus the tax, bold; a dash beyond what money holds.
class TotalRow : public invoice::InvoiceTableRow
{
    Q_OBJECT
public:
    TotalRow(const QString &currency, const std::optional<Money> &amountPaid,
             const std::optional<Money> &tax, QWidget *parent = nullptr);
};

} // namespace purchases
