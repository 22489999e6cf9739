/*
 * Builds the form that adds a supplier or changes an existing one. The constructor reads an
 * optional supplier_id from the route data, adopts the provider's held record for it or marks it
 * missing, and fills the shared ContactForm. Submitting writes the store IDs and the validated
 * field texts into m_record, then save() runs saveSupplier through guardedRequest. saveSupplier
 * checks the Supplier permission before calling insert or update on a copy of the record. A true
 * status routes back through _onBackPressed and any other answer shows its response text; a
 * missing supplier is reported on first show and sends the user to the list.
 */
#include "views/supplier/screen/supplier_edit_screen.h"

#include "controllers/providers.h"
#include "controllers/store_provider.h"
#include "helper/fire_and_forget.h"
#include "helper/permission_helper.h"
#include "views/components/form_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// One key both for reading the purchase out of the route data and for handing it back when
// leaving.
const QString kPurchase = QStringLiteral("purchase");

// Takes everything as parameters and never touches the screen; it answers with the same
// "status"/"response" map shape that save() reads from the provider's replies.
QCoro::Task<QVariantMap> saveSupplier(Providers *providers, std::shared_ptr<StoreSchema> store,
                                      SupplierPtr record, bool editing)
{
    using Action = PermissionHelper::Action;
    const bool allowed =
        co_await PermissionHelper::hasPermission(*providers, store, PermissionHelper::kSupplier);
    if (!allowed) {
        // The refusal wording follows the mode, so an edit is refused as an edit and a new
        // supplier as an add.
        const QString refusal = PermissionHelper::refusalText(editing ? Action::Edit : Action::Add,
                                                              PermissionHelper::kSupplier);
        co_return QVariantMap{{QStringLiteral("status"), false},
                              {QStringLiteral("response"), refusal}};
    }
    SupplierProvider &suppliers = providers->supplierProvider();
    // The provider gets a snapshot taken here, so later changes to the shared record do not reach
    // this request.
    const SupplierSchema copy = *record;
    // One co_await per statement: GCC 12 mishandles co_await inside ?:.
    if (editing) {
        const QVariantMap updated = co_await suppliers.update(copy);
        co_return updated;
    }
    const QVariantMap added = co_await suppliers.insert(copy);
    co_return added;
}

} // namespace

SupplierEditScreen::SupplierEditScreen(Providers &providers, ChangeRoute changeRoute,
                                       QVariantMap routeData, QWidget *parent)
    : Screen(providers, std::move(changeRoute), std::move(routeData), parent)
    , m_suppliers(providers.supplierProvider())
    , m_store(providers.storeProvider().fetchCacheStore())
    , m_record(std::make_shared<SupplierSchema>())
    , m_form({tr("Supplier Name"), QStringLiteral("supplierName"), tr("Company Address"),
              tr("Enter supplier name"), tr("Enter supplier's company address")})
{
    setObjectName(QStringLiteral("supplierEditScreen"));
    // An absent key and a null value both leave m_supplierID empty, and isEditing() tests only
    // that.
    const QVariant id = m_routeData.value(QStringLiteral("supplier_id"));
    if (id.isValid() && !id.isNull())
        m_supplierID = id.toString();
    // With an id the provider does not hold, m_record stays the fresh empty record and the form
    // still reads as "Edit"; showEvent then leaves the screen.
    if (m_supplierID) {
        // The provider's own record: the list shows what is saved into it.
        if (SupplierPtr held = m_suppliers.getSupplier(*m_supplierID))
            m_record = held;
        else
            m_missing = true;
    }

    m_form.title->setText(isEditing() ? tr("Edit Supplier") : tr("Add Supplier"));
    if (isEditing())
        m_form.fill(m_record->supplier, m_record->mobile, m_record->email, m_record->address);
    m_form.submit->setText(isEditing() ? tr("Update Supplier") : tr("Add Supplier"));
    m_form.submit->setAccessibleName(m_form.submit->text());
    setBusyButton(m_form.submit,
                  isEditing() ? tr("Updating supplier...") : tr("Adding supplier..."));
    m_form.layOut(this, {}, [this] { _submitForm(); });

    connect(m_form.back, &QToolButton::clicked, this, &SupplierEditScreen::goBack);
    connect(m_form.submit, &QPushButton::clicked, this, &SupplierEditScreen::_submitForm);
}

void SupplierEditScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (!m_missing)
        return;
    // A supplier the list no longer holds cannot be edited: back to the list.
    m_missing = false;
    // Deferred to the event loop so the route change does not run inside the show event; m_missing
    // was cleared first so a second show queues nothing.
    QTimer::singleShot(0, this, [this] {
        showMessage(tr("Supplier not found"), false);
        m_changeRoute(QStringLiteral("/suppliers"), {});
    });
}

void SupplierEditScreen::goBack()
{
    const QVariant purchase = m_routeData.value(kPurchase);
    if (purchase.isValid() && !purchase.isNull())
        m_changeRoute(QStringLiteral("/purchase_edit_screen"), {{kPurchase, purchase}});
    else
        m_changeRoute(QStringLiteral("/suppliers"), {});
}

// Chooses by the "page" key, not by the presence of a purchase as goBack does: any other page
// value, or none, routes to the purchase form with whatever purchase value the route data holds.
bool SupplierEditScreen::_onBackPressed()
{
    if (m_routeData.value(QStringLiteral("page")).toString() == QLatin1String("supplier"))
        m_changeRoute(QStringLiteral("/suppliers"), {});
    else
        m_changeRoute(QStringLiteral("/purchase_edit_screen"),
                      {{kPurchase, m_routeData.value(kPurchase)}});
    return true;
}

void SupplierEditScreen::_submitForm()
{
    // Ignores clicks and submits while a save is still in flight.
    if (isBusy())
        return;
    m_record->storeID = m_store->storeID;
    m_record->employeeID = m_store->employeeID;
    // In edit mode m_record is the provider's own record, so typed texts reach it only after
    // validation passes.
    if (!m_form.validate())
        return;
    m_record->supplier = m_form.name->text();
    m_record->mobile = m_form.mobile->text();
    m_record->email = m_form.email->text();
    m_record->address = m_form.address->text();
    fireAndForget(save(), "saving the supplier");
}

QCoro::Task<> SupplierEditScreen::save()
{
    // Members are copied into locals so the request lambda holds values rather than this.
    Providers *providers = &m_providers;
    const std::shared_ptr<StoreSchema> store = m_store;
    const SupplierPtr record = m_record;
    const bool editing = isEditing();
    const auto send = [providers, store, record, editing] {
        return saveSupplier(providers, store, record, editing);
    };
    auto request = guardedRequest("saving the supplier", send, kRequestPause);
    const std::optional<QVariantMap> result = co_await request;
    // An empty optional ends the save with nothing shown here.
    if (!result)
        co_return;
    // A true status leaves the form; otherwise the "response" text is shown as a failure.
    if (result->value(QStringLiteral("status")).toBool()) {
        _onBackPressed();
        co_return;
    }
    showMessage(result->value(QStringLiteral("response")).toString(), false);
}
