#include "views/purchases/item/purchase_pickers.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/form_drop_down.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace purchases {

namespace {

QComboBox *namesList(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessibleName);
    combo->setMinimumHeight(40);
    return combo;
}

// The closed list shows the chosen name; no entry is marked as chosen.
void showName(QComboBox *combo, const std::optional<QString> &name, const QString &placeholder)
{
    combo->setPlaceholderText(name.value_or(QString()).isEmpty() ? placeholder : *name);
    combo->setCurrentIndex(-1);
}

} // namespace

ProductList::ProductList(std::function<void(ProductPtr)> onChoose, QWidget *parent)
    : QWidget(parent)
    , m_combo(namesList(QStringLiteral("productList"), tr("Select product"), this))
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("productPicker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(FormDropDown::fieldBox(tr("Product"), m_combo, this), 1);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_products.size() && m_onChoose)
            m_onChoose(m_products.at(index));
    });
    showName(m_combo, std::nullopt, tr("Select product"));
}

void ProductList::setProducts(const ::ProductList &products,
                              const std::optional<QString> &chosenName)
{
    m_products.clear();
    m_combo->clear();
    for (const ProductPtr &product : products) {
        if (!product)
            continue;
        m_products.append(product);
        m_combo->addItem(product->productName.value_or(QString()),
                         product->productID.value_or(QString()));
    }
    showName(m_combo, chosenName, tr("Select product"));
}

void ProductList::applyTheme(const ThemeData &)
{
    // The field box looks the same in both modes.
}

SupplierList::SupplierList(std::function<void(SupplierPtr)> onChoose, std::function<void()> onAdd,
                           QWidget *parent)
    : QWidget(parent)
    , m_combo(namesList(QStringLiteral("supplierList"), tr("Select a supplier"), this))
    , m_add(new QPushButton(tr("Add"), this))
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("supplierPicker"));
    m_add->setObjectName(QStringLiteral("addSupplier"));
    m_add->setAccessibleName(tr("Add supplier"));
    controls::setKind(m_add, ButtonKind::Secondary);
    controls::setIcon(m_add, app_icons::Role::Add);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(FormDropDown::fieldBox(tr("Supplier"), m_combo, this), 1);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_suppliers.size() && m_onChoose)
            m_onChoose(m_suppliers.at(index));
    });
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    showName(m_combo, std::nullopt, tr("Select a supplier"));
}

void SupplierList::setSuppliers(const ::SupplierList &suppliers,
                                const std::optional<QString> &chosenName, bool addMode)
{
    m_suppliers.clear();
    m_combo->clear();
    for (const SupplierPtr &supplier : suppliers) {
        if (!supplier)
            continue;
        m_suppliers.append(supplier);
        m_combo->addItem(supplier->supplier.value_or(QString()),
                         supplier->supplierID.value_or(QString()));
    }
    showName(m_combo, chosenName, tr("Select a supplier"));
    m_add->setVisible(addMode);
}

void SupplierList::applyTheme(const ThemeData &) {}

} // namespace purchases
