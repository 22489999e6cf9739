/*
 * Builds the form that adds or edits a customer and sends its record to the customer provider. The
 * constructor reads the route data, picks the record to work on and fills the shared contact form.
 * submit copies the fields into that record and starts save, which runs saveCustomer through
 * guardedRequest after kRequestPause. On a true "status" the provider's list is cleared and
 * onBackPressed leaves the screen; any other answer shows the "response" text. The gender combo
 * writes into the record as soon as its choice changes, so the record can change before submit is
 * pressed.
 */
#include "views/customers/screen/customer_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "views/components/contact_form.h"
#include "views/components/form_field.h"
#include "widget/form_drop_down.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kMale = QStringLiteral("Male");

// An add goes through insert. An edit first pulls the stored totals into the record and then calls
// update. Both return the provider's answer map, which save reads for "status" and "response".
QCoro::Task<QVariantMap> saveCustomer(CustomerProvider *customers, CustomerPtr record, bool editing)
{
    if (!editing) {
        const QVariantMap added = co_await customers->insert(*record);
        co_return added;
    }
    // The list's copy of the totals may be stale: send the stored ones.
    co_await customers->takeStoredTotals(record);
    const QVariantMap updated = co_await customers->update(*record);
    co_return updated;
}

} // namespace

CustomerEditScreen::CustomerEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_customers(providers.customerProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_record(std::make_shared<CustomerSchema>())
    , m_gender(new QComboBox)
    , m_form({tr("Customer Name"), QStringLiteral("customerName"), tr("Customer Address"),
              tr("Enter customer's name"), tr("Enter customer's address")})
{
    setObjectName(QStringLiteral("customerEditScreen"));
    // The route data: the new record takes the store first; an edit then
    // works on the list's record itself, which keeps its own store.
    const QVariant id = m_routeData.value(QStringLiteral("customer_id"));
    // A missing key gives an invalid QVariant, so only a present, non-null id makes the screen an
    // edit. isEditing depends on m_customerID alone.
    if (id.isValid() && !id.isNull())
        m_customerID = id.toString();
    const QVariant type = m_routeData.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull())
        m_type = type.toInt();
    m_record->storeID = m_store->storeID;
    if (m_customerID) {
        const CustomerPtr passed =
            m_routeData.value(QStringLiteral("customer")).value<CustomerPtr>();
        // If an id came without a record, the edit goes on with the new empty record, which
        // carries the current store id.
        if (passed)
            m_record = passed;
    }

    m_form.title->setText(isEditing() ? tr("Edit Customer") : tr("Add Customer"));
    if (isEditing())
        m_form.fill(m_record->name, m_record->mobile, m_record->email, m_record->address);
    m_gender->setObjectName(QStringLiteral("gender"));
    m_gender->setAccessibleName(tr("Gender"));
    m_gender->addItems({kMale, QStringLiteral("Female")});
    // Every add, and an edit of a record with no gender, starts on Male.
    m_gender->setCurrentText(m_record->gender.value_or(kMale));
    connect(m_gender, &QComboBox::currentTextChanged, this,
            [this](const QString &gender) { m_record->gender = gender; });
    m_form.submit->setText(isEditing() ? tr("Update customer") : tr("Add customer"));
    m_form.submit->setAccessibleName(m_form.submit->text());
    setBusyButton(m_form.submit, isEditing() ? tr("Updating customer") : tr("Adding customer..."));
    m_form.layOut(this, {FormDropDown::fieldBox(tr("Gender"), m_gender, this)},
                  [this] { submit(); });

    connect(m_form.back, &QToolButton::clicked, this,
            [this] { m_changeRoute(QStringLiteral("/customers"), {}); });
    connect(m_form.submit, &QPushButton::clicked, this, &CustomerEditScreen::submit);
}

void CustomerEditScreen::onBackPressed()
{
    // The list passes type 0 for an add and 1 for an edit, so both return to the list after a
    // submit. An absent or negative type always goes to the dashboard.
    if (m_type.value_or(-1) >= 0 && m_submitted)
        m_changeRoute(QStringLiteral("/customers"), {});
    else
        m_changeRoute(QStringLiteral("/"), {});
}

void CustomerEditScreen::submit()
{
    // Taps that come while a save is busy are dropped.
    if (isBusy())
        return;
    // The combo signals only on a change, so a record left on the default Male still has no gender
    // here; this fills it in.
    if (!m_record->gender)
        m_record->gender = kMale;
    if (!m_form.validate())
        return;
    m_record->name = m_form.name->text();
    m_record->mobile = m_form.mobile->text();
    m_record->email = m_form.email->text();
    m_record->address = m_form.address->text();
    // Set before the answer arrives, so back leads to the list even after a failed save.
    m_submitted = true;
    fireAndForget(save(), "saving the customer");
}

QCoro::Task<> CustomerEditScreen::save()
{
    // The lambda holds pointers and copies, not the screen, so it can run after the pause without
    // reading members.
    CustomerProvider *customers = &m_customers;
    const CustomerPtr record = m_record;
    const bool editing = isEditing();
    const std::shared_ptr<StoreSchema> store = m_store;
    const auto send = [customers, record, editing, store] {
        record->employeeID = store->employeeID; // the signed-in user, after the pause
        return saveCustomer(customers, record, editing);
    };
    auto request = guardedRequest("saving the customer", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    if (!result)
        co_return;
    if (result->value(QStringLiteral("status")).toBool()) {
        m_customers.clearCustomers();
        onBackPressed();
        co_return;
    }
    // A false status shows the provider's response text as a failure.
    showMessage(result->value(QStringLiteral("response")).toString(), false);
}
