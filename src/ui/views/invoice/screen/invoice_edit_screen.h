#pragma once

#include "helper/money_format.h"
#include "models/invoice_model.h"
#include "views/components/screen.h"

#include <optional>

class FormField;
class QPushButton;
class TitleBar;

// "Update Due" ("/invoice_edit_screen"): records a further payment on an
// invoice. The route data's "invoice" is the list's own record, so the
// list shows the new balance once the payment is stored; "customer" is the
// invoice customer's record when the opener had it (else it is read here).
// The back arrow, to "/invoice", stands at every width.
class InvoiceEditScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestPause{200};

    InvoiceEditScreen(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                      QWidget *parent = nullptr);

    InvoicePtr invoice() const { return m_invoice; }
    QPushButton *submitButton() const { return m_submit; }

    // The payment the field holds: the whole due while it shows the due as
    // pre-filled (exactly, whatever its decimals), else the amount typed, read
    // as money_format::readTyped reads it; an amount of zero or below is refused.
    money_format::TypedAmount payment() const;

protected:
    void refresh() override;

private:
    QString currency() const;
    QCoro::Task<> submitForm();
    // The due (and the pre-filled payment, when left as it was) as stored now.
    QCoro::Task<> reloadDue(QPointer<InvoiceEditScreen> self);
    QCoro::Task<CustomerPtr> customerRecord();
    void onBackPressed();
    static QCoro::Task<bool> recordPayment(QPointer<InvoiceEditScreen> self, InvoicePtr invoice,
                                           Money payment);

    InvoicePtr m_invoice;
    CustomerPtr m_customer;
    TitleBar *m_titleBar;
    FormField *m_name;
    FormField *m_amountDue;
    FormField *m_payment;
    // The due as stored and as the field was pre-filled with it.
    // The stored due; none beyond what money holds, when the prefilled
    // payment is refused (it shows the due's text).
    std::optional<Money> m_due = Money();
    QString m_prefilled;
    QPushButton *m_submit;
};
