#pragma once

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

    // The typed payment, with or without the currency text the form shows
    // ("$1,250.00", "1250"); none when it is no decimal number.
    static std::optional<double> parsePayment(const QString &text, const QString &currency);

protected:
    void refresh() override;

private:
    QString currency() const;
    QCoro::Task<> submitForm();
    QCoro::Task<CustomerPtr> customerRecord();
    void onBackPressed();
    static QCoro::Task<bool> recordPayment(QPointer<InvoiceEditScreen> self, InvoicePtr invoice,
                                           double payment);

    InvoicePtr m_invoice;
    CustomerPtr m_customer;
    TitleBar *m_titleBar;
    FormField *m_name;
    FormField *m_amountDue;
    FormField *m_payment;
    QPushButton *m_submit;
};
