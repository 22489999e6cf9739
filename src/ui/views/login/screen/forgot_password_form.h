#pragma once

#include "views/components/placeholder_form.h"

// The page "forgot_password_form" until the form itself is built.
class ForgotPasswordForm : public PlaceholderForm
{
    Q_OBJECT
public:
    ForgotPasswordForm(Providers &providers, QVariantMap args = {}, QWidget *parent = nullptr);
};
