/*
 * Builds a customer drop-down that first shows a progress ring while a coroutine fetches the
 * store's cached customers, then swaps the ring for a combo box of name and identifier pairs.
 * Choosing an entry passes that entry's identifier to the handler and returns the box to no
 * selection, so the closed box keeps showing the label. The constructor starts the load and
 * returns at once; loaded() and isLoaded() report when the list has arrived.
 */
#include "views/pos/item/customer_picker_item.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "helper/fire_and_forget.h"
#include "widget/my_circular_progress_indicator.h"

#include <QComboBox>
#include <QHBoxLayout>

CustomerPicker::CustomerPicker(CustomerProvider &customers, const ThemeProvider &theme,
                               QString storeID, QString label,
                               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_customerProvider(customers)
    , m_onChanged(std::move(onChanged))
    , m_ring(new MyCircularProgressIndicator(this))
    , m_dropDown(new QComboBox(this))
{
    setObjectName(QStringLiteral("customerPicker"));
    m_dropDown->setObjectName(QStringLiteral("customerDropDown"));
    m_dropDown->setAccessibleName(QStringLiteral("Customer"));
    m_dropDown->setPlaceholderText(label);
    // Index -1 selects nothing, so the placeholder label shows rather than the first customer.
    m_dropDown->setCurrentIndex(-1);
    m_dropDown->hide();
    m_ring->setColor(theme.getTheme().primaryColor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_ring);
    row->addWidget(m_dropDown, 1);
    // The face keeps the label: the pick goes to the handler, not into the box.
    connect(m_dropDown, &QComboBox::activated, this, [this](int index) {
        const QString customerID = m_dropDown->itemData(index).toString();
        m_dropDown->setCurrentIndex(-1);
        if (m_onChanged)
            m_onChanged(customerID);
    });
    fireAndForget(load(std::move(storeID)), "loading the customers");
}

void CustomerPicker::setLabel(const QString &label)
{
    m_dropDown->setPlaceholderText(label);
    m_dropDown->setCurrentIndex(-1);
}

QString CustomerPicker::label() const
{
    return m_dropDown->placeholderText();
}

QCoro::Task<> CustomerPicker::load(QString storeID)
{
    // The widget may be destroyed while the fetch is pending; the guarded pointer lets the
    // coroutine end without touching its members.
    QPointer<CustomerPicker> self(this);
    CustomerProvider &holder = m_customerProvider;
    auto request = holder.fetchCacheCustomers(storeID);
    // A list that fails to load leaves the ring: the payment buttons still work.
    const CustomerList customers = co_await request;
    if (!self)
        co_return;
    m_customers = customers;
    for (const CustomerPtr &customer : customers)
        m_dropDown->addItem(customer->name.value_or(QString()),
                            customer->customerID.value_or(QString()));
    m_dropDown->setCurrentIndex(-1);
    // An empty list leaves the box shown but disabled, so nothing can be picked.
    m_dropDown->setEnabled(!customers.isEmpty());
    m_ring->hide();
    m_dropDown->show();
    m_loaded = true;
    emit loaded();
}
