#pragma once

#include "views/components/form_page.h"

#include <QCoro/QCoroTask>

// The page "forgot_password_form": asks the service to send a reset code to
// the store owner's e-mail address, then opens "reset_password_form" above itself.
class ForgotPasswordForm : public FormPage
{
    Q_OBJECT
public:
    ForgotPasswordForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    QCoro::Task<> sendEmailAddress();

    FormField *m_email;
};
