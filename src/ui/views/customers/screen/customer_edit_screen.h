#pragma once

#include "controllers/customer_provider.h"
#include "views/components/contact_form.h"
#include "views/components/screen.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
struct StoreSchema;

// The form that adds a customer ("Add Customer", route data {"type": 0}) or
// changes one ("Edit Customer", {"customer_id", "customer", "type": 1}). An
// edit fills the list's own record, so the list shows the change. A save
// keeps the customer's totals as stored: sales and payments change them,
// never this form.
class CustomerEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};

    CustomerEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                       QWidget *parent = nullptr);

    CustomerPtr record() const { return m_record; }
    bool isEditing() const { return m_customerID.has_value(); }
    QPushButton *submitButton() const { return m_form.submit; }

    // The form's back action: to the list once the form has been submitted
    // during this visit, else to the dashboard.
    void onBackPressed();

private:
    void submit();
    QCoro::Task<> save();

    CustomerProvider &m_customers;
    std::shared_ptr<StoreSchema> m_store;
    std::optional<QString> m_customerID;
    std::optional<int> m_type;
    CustomerPtr m_record;
    bool m_submitted = false;

    QComboBox *m_gender;
    ContactForm m_form;
};
