#pragma once

#include "schema/product_schema.h"

#include <QString>
#include <QWidget>

class QLabel;

// The rows of an invoice's table on screen, shared by the invoice and the
// web-shop order sheets: four cells (50 wide, half the rest, 100 wide, the
// other half), texts centred in grey 700.
namespace invoice {

class TableRow : public QWidget
{
    Q_OBJECT
public:
    QLabel *cell(int column) const { return m_cells[column]; }
    QString text(int column) const;

protected:
    // pixelSize and weight apply to every cell.
    TableRow(const QString &name, const QStringList &texts, int pixelSize, int weight,
             QWidget *parent);

private:
    QLabel *m_cells[4];
};

class HeaderRow : public TableRow
{
    Q_OBJECT
public:
    explicit HeaderRow(QWidget *parent = nullptr);
};

// One invoice line: its number, name, "x " and quantity, and quantity
// times price in the store's money.
class ProductRow : public TableRow
{
    Q_OBJECT
public:
    ProductRow(const ProductSchema &product, int index, const QString &currency,
               QWidget *parent = nullptr);
};

class SubTotalRow : public TableRow
{
    Q_OBJECT
public:
    SubTotalRow(const QString &currency, const QString &subTotal, QWidget *parent = nullptr);
};

class TaxRow : public TableRow
{
    Q_OBJECT
public:
    TaxRow(const QString &currency, const QString &tax, QWidget *parent = nullptr);
};

class TotalRow : public TableRow
{
    Q_OBJECT
public:
    TotalRow(const QString &currency, const QString &subTotal, const QString &tax,
             QWidget *parent = nullptr);
};

} // namespace invoice
