#pragma once

#include "controllers/product_provider.h"
#include "controllers/supplier_provider.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
struct ThemeData;

// The drop-down lists of the purchase form. Entries show names, which need
// not be unique; each entry carries its own record, so the form books what
// the user chose and never a namesake.
namespace purchases {

class ProductList : public QWidget
{
    Q_OBJECT
public:
    ProductList(std::function<void(ProductPtr)> onChoose, QWidget *parent = nullptr);

    // The products offered, in the order given; `chosenName` shows in the
    // closed list ("Select product" while none).
    void setProducts(const ::ProductList &products, const std::optional<QString> &chosenName);
    QComboBox *comboBox() const { return m_combo; }
    void applyTheme(const ThemeData &theme);

private:
    QComboBox *m_combo;
    ::ProductList m_products;
    std::function<void(ProductPtr)> m_onChoose;
};

class SupplierList : public QWidget
{
    Q_OBJECT
public:
    SupplierList(std::function<void(SupplierPtr)> onChoose, std::function<void()> onAdd,
                 QWidget *parent = nullptr);

    // `addMode`: the "Add" button shows beside the list. The closed list
    // shows `chosenName` ("Select a supplier" while none).
    void setSuppliers(const ::SupplierList &suppliers, const std::optional<QString> &chosenName,
                      bool addMode);
    QComboBox *comboBox() const { return m_combo; }
    QPushButton *addButton() const { return m_add; }
    void applyTheme(const ThemeData &theme);

private:
    QComboBox *m_combo;
    QPushButton *m_add;
    ::SupplierList m_suppliers;
    std::function<void(SupplierPtr)> m_onChoose;
};

} // namespace purchases
