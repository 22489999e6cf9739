#pragma once

#include "views/components/form_page.h"

#include <QCoro/QCoroTask>

// The page "reset_password_form": the reset code from the e-mail and the new
// password twice. A reset the service accepts leads back to "login_form".
class ResetPasswordForm : public FormPage
{
    Q_OBJECT
public:
    ResetPasswordForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);

protected:
    void submit() override;

private:
    QCoro::Task<> resetPassword();

    FormField *m_code;
    FormField *m_password;
    FormField *m_confirm;
};
