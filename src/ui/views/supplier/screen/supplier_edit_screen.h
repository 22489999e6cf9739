#pragma once

#include "controllers/supplier_provider.h"
#include "views/components/contact_form.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QPushButton;
struct StoreSchema;

// The form that adds a supplier ("Add Supplier") or changes one ("Edit
// Supplier", route data "supplier_id"). Opened from the supplier list
// ("page": "supplier") it returns there; opened from the purchase form
// ("page": "purchase") it hands the purchase in progress back to it.
// Saving asks for the "Supplier" permission.
class SupplierEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};

    SupplierEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);

    bool isEditing() const { return m_supplierID.has_value(); }
    SupplierPtr record() const { return m_record; }
    QPushButton *submitButton() const { return m_form.submit; }

    // Back to where the form came from; answers true.
    bool _onBackPressed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _submitForm();
    QCoro::Task<> save();
    void goBack();

    SupplierProvider &m_suppliers;
    std::shared_ptr<StoreSchema> m_store;
    std::optional<QString> m_supplierID;
    SupplierPtr m_record;
    bool m_missing = false;

    ContactForm m_form;
};
